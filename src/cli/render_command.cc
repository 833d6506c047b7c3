/*
 * Implements the render command. It checks the option combination, starts the core and an audio
 * engine without an output device, and takes a playlist from the first line of a .mix file or from
 * the random generator. It parses that playlist into context.playlist before MixExport is built on
 * it, then drives the export until it stops. Progress is polled every 100 ms and printed as a
 * percentage on standard error. Failures after the command line is accepted go through Fail with
 * status 1.
 */
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/core/app_context.h"
#include "app/core/console_dialogs.h"
#include "app/core/startup.h"
#include "audio/mix_export.h"
#include "cli/commands.h"
#include "playlist/playlist_parser.h"
#include "playlist/random_playlist_command.h"
#include "playlist/random_source.h"
#include "playlist/song_play_time.h"

namespace tw::cli {
namespace {

// Failures past the command-line checks use this prefix and status 1, without UsageError's usage
// line and status 2.
int Fail(const QString& message) {
  std::fprintf(stderr, "tunewright-cli: %s\n", qPrintable(message));
  return 1;
}

// The first line of a playlist file, without a byte-order mark.
std::optional<QString> ReadPlaylistLine(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = "cannot read " + path + ": " + file.errorString();
    return std::nullopt;
  }
  QString text = QString::fromUtf8(file.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // Only the first line counts, trimmed of surrounding whitespace such as a trailing \r; an empty
  // file gives an empty string, not nullopt.
  return text.section('\n', 0, 0).trimmed();
}

constexpr char kSynopsis[] =
    "[--root DIR] (--playlist FILE.mix | --random [--seed N]) --out FILE.mp3|FILE.wav";

void DeclareRender(QCommandLineParser& parser) {
  AddRootOption(parser);
  parser.addOption({"playlist", "Renders the playlist of this playlist file.", "FILE.mix"});
  parser.addOption({"random", "Renders a random playlist, made by the preferences' rules."});
  AddSeedOption(parser);
  parser.addOption(
      {"out", "The mix file: MP3 (320 kbit/s) or 16-bit WAV, by its extension.", "FILE"});
}

// Renders a playlist as the export does, through the same scheduler, into an MP3 (320 kbit/s)
// or a 16-bit WAV file, with the song list beside it. Progress goes to standard error.
int RunRender(const QCommandLineParser& parser) {
  const bool random = parser.isSet("random");
  const bool from_file = parser.isSet("playlist");
  // A seed only chooses a random playlist: with a playlist file it would be silently ignored.
  if (parser.isSet("seed") && from_file) {
    return UsageError(kRenderCommand, "--seed goes with --random, not with --playlist");
  }
  if (!parser.isSet("out")) return UsageError(kRenderCommand, "--out is missing");
  // True when both or neither are set: exactly one source is allowed.
  if (from_file == random) {
    return UsageError(kRenderCommand, "give either --playlist or --random");
  }
  const QString out = parser.value("out");
  const QString suffix = QFileInfo(out).suffix().toLower();
  // The extension is compared in lower case, so FILE.MP3 is accepted; the same suffix picks the
  // encoder below.
  if (suffix != "mp3" && suffix != "wav") return Fail("the output file must end in .mp3 or .wav");
  std::optional<uint64_t> seed;
  if (parser.isSet("seed")) {
    bool ok = false;
    seed = parser.value("seed").toULongLong(&ok);
    if (!ok) return Fail("--seed needs a whole number, not '" + parser.value("seed") + "'");
  }

  const QString root = RootFolder(parser);
  ConsoleDialogs dialogs;
  AppContext context(root, dialogs);
  if (!Startup(context, StartupHooks{})) return kExitFailed;
  LoadSession(context);
  // kNone asks for no output device; a non-empty return is the reason the engine did not start.
  const QString audio_failure = StartAudio(context, engine::OutputChoice::kNone);
  if (!audio_failure.isEmpty()) return Fail(audio_failure);

  QString text;
  if (from_file) {
    QString error;
    const std::optional<QString> line = ReadPlaylistLine(parser.value("playlist"), &error);
    if (!line) return Fail(error);
    text = *line;
  } else {
    RandomSource source = seed ? RandomSource(*seed) : RandomSource::FromSystem();
    const QDir root_dir(root);
    const SongLengthProbe engine_length = EngineSongLength();
    const SongLengthProbe song_length = [&](const QString& path) {
      return engine_length(root_dir.filePath(path));
    };
    const RandomPlaylist result = CheckedRandomPlaylist(context.databases.song_database,
                                                        context.preferences, source, song_length);
    if (result.text.isEmpty()) return Fail(result.refusal);
    text = result.text;
  }
  // On failure, a damage report recorded by the song database takes precedence over the generic
  // message.
  if (!ParsePlaylistText(context.databases.song_database, text, context.playlist)) {
    const QString damage = context.databases.song_database.DamageReport();
    return Fail(damage.isEmpty() ? QString("the playlist holds no song of the library") : damage);
  }

  MixExport mix(context.audio, context.scheduler, context.playlist);
  const engine::EncoderFormat format =
      suffix == "mp3" ? engine::EncoderFormat::kMp3_320 : engine::EncoderFormat::kWav16;
  QString error;
  const auto started = std::chrono::steady_clock::now();
  if (!mix.Prepare(out, format, dialogs, &error)) {
    // Finish still runs after a failed Prepare, with no error out-parameter; an empty error gives
    // status 1 with no further message.
    mix.Finish(0.75f, false, nullptr);
    return error.isEmpty() ? kExitFailed : Fail(error);
  }
  std::fprintf(stderr, "Rendering %d songs to %s\n", context.playlist.size(), qPrintable(out));
  mix.Start();
  int shown = -1;
  while (mix.Running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Rounded to the nearest whole percent, e.g. 41.6 becomes 42; a line is printed only when that
    // number changes, and \r rewrites it in place.
    const int percent = static_cast<int>(mix.Progress() + 0.5f);
    if (percent != shown) std::fprintf(stderr, "\r%3d%%", shown = percent);
  }
  // The scheduler's playing error and the export's failure are read right after Finish, and a file
  // not written whole is reported before either.
  const bool written = mix.Finish(0.75f, false, &error);
  const QString playing_error = context.scheduler.TakePlayingError();
  const QString failure = mix.Failure();
  const double seconds = static_cast<double>(mix.rendered_frames()) / engine::kMixRate;
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "\r100%%\n");
  CloseDatabases(context.databases);
  if (!written) return Fail(error);
  // Worded as the program's "Playing error", as the cue of the first songs says it.
  if (!playing_error.isEmpty()) return Fail("Playing error: " + PlayingErrorText(playing_error));
  if (!failure.isEmpty()) return Fail("Playing error: " + failure);
  std::fprintf(stderr, "Rendered %.1f minutes in %.1f s (%.0fx real time); song list %s\n",
               seconds / 60, took, took > 0 ? seconds / took : 0.0, qPrintable(SongListPath(out)));
  return kExitOk;
}

}  // namespace

const CliCommand kRenderCommand = {
    "render",
    kSynopsis,
    "Renders a playlist as the export does, into an MP3 or WAV file with the song list beside "
    "it; the file takes its name only when it is whole.",
    DeclareRender,
    false,
    RunRender};

}  // namespace tw::cli
