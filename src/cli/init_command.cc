#include <cstdio>
#include <optional>

#include "app/core/app_context.h"
#include "app/core/console_dialogs.h"
#include "app/core/startup.h"
#include "cli/commands.h"

namespace tw::cli {
namespace {

// The start-up of a run without windows or sound: asset checks, data folder, databases, and
// a preferences file with its header. A preferences file that cannot be written whole stays
// as it was, and the command fails.
int RunInit(const QCommandLineParser& parser) {
  ConsoleDialogs dialogs;
  AppContext context(RootFolder(parser), dialogs);
  if (!Startup(context, StartupHooks{})) return kExitFailed;
  QString error;
  std::optional<PreferencesWriter> writer = OpenPreferencesFile(context.paths, &error);
  if (!writer || !writer->Close(&error)) {
    CloseDatabases(context.databases);
    std::fprintf(stderr, "init: %s\n%s\n", kPreferencesNotSavedText, qPrintable(error));
    return kExitFailed;
  }
  const auto songs = context.databases.song_database.LookupInteger("SELECT COUNT(id) FROM music");
  const auto files = context.databases.file_catalogue.LookupInteger("SELECT COUNT(id) FROM files");
  std::printf("Songs: %lld\nCatalogued files: %lld\n", static_cast<long long>(songs),
              static_cast<long long>(files));
  CloseDatabases(context.databases);
  return kExitOk;
}

}  // namespace

const CliCommand kInitCommand = {
    "init",
    "[--root DIR]",
    "Checks the assets, creates the databases and the preferences file when they are missing, "
    "and prints the number of songs and catalogued files.",
    AddRootOption,
    false,
    RunInit};

}  // namespace tw::cli
