#include <cstdint>
#include <cstdio>

#include <QDir>

#include "app/core/app_context.h"
#include "app/core/console_dialogs.h"
#include "app/core/startup.h"
#include "cli/commands.h"
#include "playlist/random_playlist_command.h"
#include "playlist/random_source.h"
#include "playlist/song_play_time.h"

namespace tw::cli {
namespace {

void DeclareGenerate(QCommandLineParser& parser) {
  AddRootOption(parser);
  AddSeedOption(parser);
}

// One random playlist from the library and preferences below the root, as the window command
// would make it: its PlaylistText on standard output, or the command's warning on standard
// error and exit status 1. A seed makes the run repeatable.
int RunGenerate(const QCommandLineParser& parser) {
  bool seeded = false;
  uint64_t seed = 0;
  if (parser.isSet("seed")) {
    seed = parser.value("seed").toULongLong(&seeded);
    if (!seeded) {
      return UsageError(kGenerateCommand,
                        "--seed needs a whole number, not '" + parser.value("seed") + "'");
    }
  }
  const QString root = RootFolder(parser);
  ConsoleDialogs dialogs;
  AppContext context(root, dialogs);
  if (!Startup(context, StartupHooks{})) return kExitFailed;
  LoadSession(context);

  RandomSource random = seeded ? RandomSource(seed) : RandomSource::FromSystem();
  // The music folder may be relative to the root, which need not be the working directory.
  const QDir root_dir(root);
  const SongLengthProbe engine_length = EngineSongLength();
  const SongLengthProbe song_length = [&](const QString& path) {
    return engine_length(root_dir.filePath(path));
  };
  const RandomPlaylist result = CheckedRandomPlaylist(context.databases.song_database,
                                                      context.preferences, random, song_length);
  CloseDatabases(context.databases);
  if (result.text.isEmpty()) {
    std::fprintf(stderr, "%s: %s\n", kRandomPlaylistErrorTitle, qPrintable(result.refusal));
    return kExitFailed;
  }
  std::printf("%s\n", result.text.toUtf8().constData());
  return kExitOk;
}

}  // namespace

const CliCommand kGenerateCommand = {
    "generate",
    "[--root DIR] [--seed N]",
    "Prints a random playlist of the library, made by the preferences' rules, as a playlist "
    "file's line.",
    DeclareGenerate,
    false,
    RunGenerate};

}  // namespace tw::cli
