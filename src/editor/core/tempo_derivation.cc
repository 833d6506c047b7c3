#include "editor/core/tempo_derivation.h"

namespace tw::editor {
namespace {

// Every intro and every break spans 32 beats.
constexpr double kSectionBeats = 32.0;
// Tempi outside this range are taken for misplaced markers, not for the song's tempo.
constexpr double kMinimumBpm = 60.0;
constexpr double kMaximumBpm = 170.0;

double SectionTempo(float begin, float end, float loop_begin, float loop_end, int64_t repeat) {
  if (!(begin > 0 && end > 0)) return 0.0;
  double length = static_cast<double>(end) - begin;
  if (loop_begin > 0 && loop_end > 0) {
    length += static_cast<double>(repeat) * (static_cast<double>(loop_end) - loop_begin);
  }
  // A section of no or negative length has no tempo (and is no divisor).
  if (!(length > 0)) return 0.0;
  const double tempo = 60.0 / (length / kSectionBeats);
  return tempo < kMinimumBpm || tempo > kMaximumBpm ? 0.0 : tempo;
}

}  // namespace

float DeriveBpm(const SongRecord& r) {
  const double intro =
      SectionTempo(r.introstart, r.introend, r.introloopstart, r.introloopend, r.introlooprepeat);
  const double brk =
      SectionTempo(r.breakstart, r.breakend, r.breakloopstart, r.breakloopend, r.breaklooprepeat);
  double tempo;
  if (intro > 0 && brk > 0) {
    tempo = (intro + brk) / 2.0;
  } else if (intro > 0 || brk > 0) {
    tempo = intro > 0 ? intro : brk;
  } else {
    return r.bpm;
  }
  return tempo < kMinimumBpm || tempo > kMaximumBpm ? r.bpm : static_cast<float>(tempo);
}

QString BpmFieldText(float bpm) { return QString::number(static_cast<double>(bpm), 'f', 2); }

QString FilterBpmText(const QString& text) {
  QString kept;
  for (const QChar c : text) {
    if (kept.size() == 6) break;
    if ((c >= '0' && c <= '9') || c == '.') kept += c;
  }
  return kept;
}

double PlacementSpan(double typed_tempo) {
  if (!(typed_tempo > kMinimumBpm && typed_tempo < kMaximumBpm)) return 0.0;
  return 60.0 / typed_tempo * kSectionBeats;
}

}  // namespace tw::editor
