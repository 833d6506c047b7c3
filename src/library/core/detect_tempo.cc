#include "library/core/detect_tempo.h"

#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include <QFile>

#include "analysis/song_analysis.h"
#include "engine/decoder.h"
#include "engine/read_frames.h"

namespace tw::library {
namespace {

constexpr float kSlowestMixingBpm = 70.0f;
constexpr float kFastestMixingBpm = 160.0f;
// Below this the analysis has no room: its frames are a fiftieth of a second and its steps an
// eighty-sixth, so a rate under 100 Hz leaves frames of one sample and steps of none. Songs
// are 44100 Hz; telephone audio has 8000.
constexpr int kLowestAnalysedRate = 8000;

}  // namespace

TempoWindow TempoAnalysisWindow(float length_seconds) {
  if (length_seconds > 90) return {60, 90};
  if (length_seconds > 60) return {30, 60};
  if (length_seconds > 30) return {0, 30};
  return {0, static_cast<int>(std::lround(length_seconds))};
}

float FoldTempo(float bpm) {
  if (bpm > kFastestMixingBpm) return bpm / 2;
  if (bpm < kSlowestMixingBpm) return bpm * 2;
  return bpm;
}

QString FormatTempo(float bpm) {
  return QString::number(static_cast<double>(bpm), 'f', 2)
      .rightJustified(6, QLatin1Char('0'), true);
}

QString DetectTempo(const QString& absolute_path, QString* error) {
  if (error) error->clear();
  const auto fail = [&](const QString& message) {
    if (error) *error = message;
    return QString::fromLatin1(kUnknownTempoText);
  };
  std::string message;
  const auto decoder =
      engine::OpenDecoder(QFile::encodeName(absolute_path).toStdString(), &message);
  if (!decoder) return fail(QString::fromStdString(message));
  return DetectTempoOfDecoder(*decoder, absolute_path, error);
}

QString DetectTempoOfDecoder(engine::Decoder& decoder, const QString& absolute_path,
                             QString* error) {
  if (error) error->clear();
  const auto fail = [&](const QString& message) {
    if (error) *error = message;
    return QString::fromLatin1(kUnknownTempoText);
  };
  const int rate = decoder.Format().sample_rate;
  if (rate < kLowestAnalysedRate) {
    return fail(absolute_path + ": a sample rate of " + QString::number(rate) +
                " Hz is too low to find a tempo");
  }
  const float length_seconds =
      static_cast<float>(static_cast<double>(decoder.LengthFrames()) / rate);
  const TempoWindow window = TempoAnalysisWindow(length_seconds);
  float bpm = 0;
  try {
    std::vector<float> mono;
    if (engine::AppendMonoFloat(
            decoder, static_cast<int64_t>(window.start_seconds) * rate,
            static_cast<int64_t>(window.end_seconds - window.start_seconds) * rate, &mono) > 0) {
      bpm = static_cast<float>(analysis::AnalyzeTempo({mono.data(), mono.size(), rate}));
    }
  } catch (const std::exception& e) {
    // The beat tracker reports what it cannot work with by throwing; one odd file must not
    // end a scan of thousands.
    return fail(absolute_path + ": the tempo cannot be measured (" + e.what() + ")");
  }
  if (bpm <= 0) return QString::fromLatin1(kUnknownTempoText);
  return FormatTempo(FoldTempo(bpm));
}

}  // namespace tw::library
