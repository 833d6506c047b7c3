/*
 * Implements the demo command: it starts the core without windows below the root, fills the demo
 * library, and gives a first start a playlist to play. Startup must succeed before the library is
 * created. LoadSession runs after the library is made, and a random playlist is stored only when
 * the session holds no IDs. Each failure after Startup closes the databases before returning
 * status 1.
 */
#include <cstdio>

#include <QDir>
#include <QElapsedTimer>

#include "app/core/app_context.h"
#include "app/core/console_dialogs.h"
#include "app/core/startup.h"
#include "cli/commands.h"
#include "library/core/demo_library.h"
#include "playlist/load_playlist.h"
#include "playlist/random_playlist_command.h"
#include "playlist/random_source.h"
#include "playlist/song_play_time.h"

namespace tw::cli {
namespace {

int RunDemo(const QCommandLineParser& parser) {
  const QString root = RootFolder(parser);
  ConsoleDialogs dialogs;
  AppContext context(root, dialogs);
  if (!Startup(context, StartupHooks{})) return kExitFailed;
  QElapsedTimer timer;
  timer.start();
  std::fputs("Making the demo library (twelve songs)...\n", stderr);
  QString error;
  const int added = CreateDemoLibrary(context.paths, context.databases, &error);
  // CreateDemoLibrary signals failure with a negative count and fills error.
  if (added < 0) {
    CloseDatabases(context.databases);
    std::fprintf(stderr, "demo: %s\n", qPrintable(error));
    return kExitFailed;
  }
  // A first start should find a playlist to play: without a session playlist, the demo
  // stores a random one (always the same).
  LoadSession(context);
  if (context.preferences.IDs.isEmpty()) {
    RandomSource random(2);
    const SongLengthProbe engine_length = EngineSongLength();
    const QDir root_dir(root);
    const RandomPlaylist playlist = CheckedRandomPlaylist(
        context.databases.song_database, context.preferences, random,
        [&](const QString& path) { return engine_length(root_dir.filePath(path)); });
    // An empty text means the generator refused; then nothing is stored and the command still
    // succeeds.
    if (!playlist.text.isEmpty() && !StoreSessionPlaylist(context.paths, playlist.text, &error)) {
      CloseDatabases(context.databases);
      std::fprintf(stderr, "demo: %s\n", qPrintable(error));
      return kExitFailed;
    }
  }
  CloseDatabases(context.databases);
  std::printf("Demo songs added: %d (%.1f s); music in %s\n", added, timer.elapsed() / 1000.0,
              qPrintable(context.paths.Resolve("music/")));
  return kExitOk;
}

}  // namespace

const CliCommand kDemoCommand = {
    "demo",
    "[--root DIR]",
    "Makes the demo library below the root: twelve annotated songs of our own making with "
    "their sleeves, and a playlist for the first start.",
    AddRootOption,
    false,
    RunDemo};

}  // namespace tw::cli
