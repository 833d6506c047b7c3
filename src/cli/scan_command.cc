#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/core/app_context.h"
#include "app/core/console_dialogs.h"
#include "app/core/startup.h"
#include "cli/commands.h"
#include "library/core/music_library_rules.h"
#include "library/core/scan_folder.h"

namespace tw::cli {
namespace {

void DeclareScan(QCommandLineParser& parser) {
  AddRootOption(parser);
  parser.addPositionalArgument("FOLDER", "The folder to scan, below the music folder.", "FOLDER");
}

// The music library's "Add folder" without its window: catalogues FOLDER and its subfolders
// and prints each new row as the list shows it (added, tempo, file, folder, tab-separated) as
// soon as it is stored; the file in hand goes to standard error.
int RunScan(const QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  if (args.size() != 1) return UsageError(kScanCommand, "give exactly one FOLDER");
  const QString root = RootFolder(parser);
  ConsoleDialogs dialogs;
  AppContext context(root, dialogs);
  if (!Startup(context, StartupHooks{})) return kExitFailed;
  LoadSession(context);
  // A music folder relative to the root is read as the program reads it, from the root.
  const QString music_folder =
      library::AbsoluteMusicFolder(context.preferences.Path_audiofiles, root);
  const QString folder = QDir::cleanPath(QFileInfo(args[0]).absoluteFilePath());
  const QString refusal = library::ScanFolderRefusal(music_folder, folder);
  if (!refusal.isEmpty()) {
    CloseDatabases(context.databases);
    std::fprintf(stderr, "%s: %s\n", library::kAddFolderErrorTitle, qPrintable(refusal));
    return kExitFailed;
  }
  {
    library::ScanFolder job(context.databases.file_catalogue, context.databases.song_database,
                            music_folder, folder);
    for (;;) {
      const library::ScanReport report = job.NextReport();
      for (const library::ScannedFile& row : report.rows) {
        std::printf("%s\t%s\t%s\t%s\n", qPrintable(row.added), qPrintable(row.tempo),
                    QFile::encodeName(row.file).constData(),
                    QFile::encodeName(row.folder).constData());
      }
      std::fflush(stdout);
      if (report.finished) {
        std::fprintf(stderr, "scan: %lld files catalogued\n",
                     static_cast<long long>(report.catalogued));
        break;
      }
      if (!report.status.isEmpty()) {
        std::fprintf(stderr, "scan: %s\n", qPrintable(QString(report.status).replace("\n\n", " ")));
      }
    }
  }
  CloseDatabases(context.databases);
  return kExitOk;
}

}  // namespace

const CliCommand kScanCommand = {
    "scan",
    "[--root DIR] FOLDER",
    "Catalogues the audio files below FOLDER (which lies below the music folder) as the music "
    "library's \"Add folder\" does, and prints each new row: added, tempo, file, folder.",
    DeclareScan,
    true,
    RunScan};

}  // namespace tw::cli
