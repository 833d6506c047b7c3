// A mix of about an hour of the demo library rendered to MP3 320k through the export, against
// the same work done by the standard command-line tools: every song it plays decoded (lame
// --decode for MP3, oggdec for Ogg, a copy for WAV) while lame -b 320 -m s encodes an hour of
// real audio (the mix itself, decoded beforehand). The render pumps the mixer on one thread and
// encodes in segments on every core; the tools get the same two cores, decoding on one while
// lame encodes on the other. The floor is the tools' work one after the other. Also checks that
// the mix decodes (the engine's MP3 decoder, reading the Info tag) to exactly the frames
// rendered, and times `tunewright-cli demo`, which makes the library.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "app/core/app_context.h"
#include "app/core/console_dialogs.h"
#include "app/core/startup.h"
#include "audio/mix_export.h"
#include "engine/decoder.h"
#include "playlist/beat_grid.h"
#include "playlist/playlist_parser.h"

namespace {

constexpr double kTargetSeconds = 3600;

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Run(const QString& program, const QStringList& args) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, args);
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    std::fprintf(stderr, "bench_render_mix: %s %s failed\n", qPrintable(program),
                 qPrintable(args.join(' ')));
    return false;
  }
  return true;
}

// What a separate decoder does for one song: its whole PCM, written out.
bool DecodeWithTool(const QString& path, const QString& wav) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == "mp3") return Run("lame", {"--quiet", "--decode", path, wav});
  if (suffix == "ogg") return Run("oggdec", {"--quiet", "-o", wav, path});
  QFile::remove(wav);
  return QFile::copy(path, wav);
}

// The mix's first frame carries LAME's info tag ("Info" for constant bit rate, "Xing" else).
bool HasInfoTag(const QString& mp3) {
  QFile file(mp3);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(8192);
  return (head.contains("Info") || head.contains("Xing")) && head.contains("LAME");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("assets/data");
  for (const char* asset :
       {"assets/beats.wav", "assets/Bebas-Regular.ttf", "assets/Bebas-Bold.ttf"}) {
    QFile::copy(QString(TW_BENCH_SOURCE_DIR "/") + asset, dir.filePath(asset));
  }

  auto started = std::chrono::steady_clock::now();
  if (!Run(TW_BENCH_BIN_DIR "/tunewright-cli", {"demo", "--root", dir.path()})) return 1;
  const double demo_seconds = Since(started);

  tw::ConsoleDialogs dialogs;
  tw::AppContext context(dir.path(), dialogs);
  if (!tw::Startup(context, tw::StartupHooks{})) return 1;
  tw::LoadSession(context);
  if (!tw::StartAudio(context, tw::engine::OutputChoice::kNone).isEmpty()) return 1;

  // The twelve songs in tempo order, cycled until the running times (each at its playlist
  // frequency) reach an hour.
  QStringList ids, times;
  double planned = 0;
  for (int n = 0; planned < kTargetSeconds && n < 200; ++n) {
    const int id = n % 12 + 1;
    ids << (n == 0 ? "1R" : QString::number(id));
    times << "200.00";
    tw::Playlist probe;
    if (!tw::ParsePlaylistText(context.databases.song_database,
                               ids.join(',') + "|" + times.join(','), probe)) {
      return 1;
    }
    const tw::PlaylistEntry& e = probe.entries.back();
    const float from = n == 0 ? 0.0f : e.introend;
    const float body = e.breakend - from +
                       tw::SectionLength(e.breakstart, e.breakend, e.breakloopstart, e.breakloopend,
                                         e.breaklooprepeat) -
                       (e.breakend - e.breakstart);
    planned += body * tw::engine::kMixRate / static_cast<double>(e.frequency);
  }
  if (!tw::ParsePlaylistText(context.databases.song_database, ids.join(',') + "|" + times.join(','),
                             context.playlist)) {
    return 1;
  }

  QString error;
  const QString mp3 = dir.filePath("mix.mp3");
  tw::MixExport mix(context.audio, context.scheduler, context.playlist);
  started = std::chrono::steady_clock::now();
  if (!mix.Prepare(mp3, tw::engine::EncoderFormat::kMp3_320, dialogs, &error)) return 1;
  mix.Start();
  while (mix.Running()) QThread::msleep(5);
  if (!mix.Finish(0.75f, false, &error)) return 1;
  const double render_seconds = Since(started);
  const double mix_seconds = static_cast<double>(mix.rendered_frames()) / tw::engine::kMixRate;
  const bool tagged = HasInfoTag(mp3);
  const std::unique_ptr<tw::engine::Decoder> decoded_mix =
      tw::engine::OpenDecoder(QFile::encodeName(mp3).toStdString());
  const int64_t decoded_frames = decoded_mix ? decoded_mix->LengthFrames() : -1;

  // An hour of real audio for lame to encode: the mix, decoded (not timed).
  const QString mix_wav = dir.filePath("mix-decoded.wav");
  if (!Run("lame", {"--quiet", "--decode", mp3, mix_wav})) return 1;

  // The tools, side by side on two cores: decoding every song played on one, encoding on the
  // other; also each alone.
  QStringList songs;
  for (const tw::PlaylistEntry& e : context.playlist.entries) {
    songs << tw::AudioFolder(context) + e.filename;
  }
  double decode_seconds = 0, encode_seconds = 0;
  bool decoded = true, encoded = true;
  started = std::chrono::steady_clock::now();
  std::thread decoder([&] {
    const auto begin = std::chrono::steady_clock::now();
    for (qsizetype i = 0; i < songs.size() && decoded; ++i) {
      decoded = DecodeWithTool(songs.at(i), dir.filePath("song-decoded.wav"));
    }
    decode_seconds = Since(begin);
  });
  encoded = Run("lame", {"--quiet", "-b", "320", "-m", "s", mix_wav, dir.filePath("lame.mp3")});
  encode_seconds = Since(started);
  decoder.join();
  const double tools_seconds = Since(started);
  if (!decoded || !encoded) return 1;

  std::printf("tunewright-cli demo: %.1f s (target < 60 s)\n", demo_seconds);
  std::printf(
      "render: %.1f min, %d songs (the 12 demo songs cycled) to MP3 320k in %.1f s: "
      "%.1fx real time, %.1f MB, info tag %s\n",
      mix_seconds / 60, context.playlist.size(), render_seconds, mix_seconds / render_seconds,
      QFileInfo(mp3).size() / 1e6, tagged ? "yes" : "NO");
  std::printf(
      "tools: decoding %d songs %.1f s while lame -b 320 -m s encodes %.1f min %.1f s: "
      "%.1f s, %.1fx real time\n",
      static_cast<int>(songs.size()), decode_seconds, mix_seconds / 60, encode_seconds,
      tools_seconds, mix_seconds / tools_seconds);
  std::printf(
      "ratio render / tools side by side: %.2f (target <= 1.0); ratio to the floor, the tools one "
      "after the other (%.1f s): %.2f (target <= 0.6); %u cores\n",
      render_seconds / tools_seconds, decode_seconds + encode_seconds,
      render_seconds / (decode_seconds + encode_seconds), std::thread::hardware_concurrency());
  const bool exact = decoded_frames == mix.rendered_frames();
  std::printf("decoded length: %lld of %lld frames rendered (%s)\n",
              static_cast<long long>(decoded_frames), static_cast<long long>(mix.rendered_frames()),
              exact ? "exact" : "NOT EXACT");
  tw::CloseDatabases(context.databases);
  return tagged && exact ? 0 : 1;
}
