#include <cstdio>

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include "analysis/song_analysis.h"
#include "app/core/console_dialogs.h"
#include "cli/commands.h"
#include "data/data_paths.h"
#include "data/database.h"
#include "data/preferences.h"
#include "data/settings_catalogue.h"
#include "editor/core/editor_song.h"
#include "editor/core/record_saving.h"
#include "editor/core/suggested_markers.h"
#include "library/core/detect_tempo.h"
#include "library/core/music_library_rules.h"
#include "library/core/song_file_checks.h"

namespace tw::cli {
namespace {

void DeclareAdd(QCommandLineParser& parser) {
  AddRootOption(parser);
  parser.addOption({"min-confidence",
                    "Skips songs whose suggestion is less sure than X (0 to 1; default 0).", "X"});
  parser.addPositionalArgument("FILE", "Audio files below the music folder.", "FILE...");
}

void Skip(const QString& path, const QString& why) {
  std::fprintf(stderr, "add: %s: %s\n", QFile::encodeName(path).constData(),
               why.toUtf8().constData());
}

// Adds each file as a new song with the analysis's markers, its tags and tempo, saved as the
// record editor saves an added song (validation included). A file that fails the checks of
// adding a song, cannot be analysed, is less sure than --min-confidence or does not validate is
// named on standard error and makes the exit status 1; the others are added.
int RunAdd(const QCommandLineParser& parser) {
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty()) return UsageError(kAddCommand, "no file given");
  double min_confidence = 0;
  if (parser.isSet("min-confidence")) {
    bool ok = false;
    min_confidence = parser.value("min-confidence").toDouble(&ok);
    if (!ok || min_confidence < 0 || min_confidence > 1) {
      return UsageError(kAddCommand, "--min-confidence takes a number from 0 to 1");
    }
  }
  const DataPaths paths(RootFolder(parser));
  Database songs, catalogue;
  if (!songs.Open(paths.SongDatabase()) || !catalogue.Open(paths.FileCatalogue())) {
    std::fprintf(stderr, "tunewright-cli add: cannot open the databases in %s\n",
                 qPrintable(paths.SongDatabase()));
    return kExitFailed;
  }
  Preferences prefs;
  LoadPreferences(paths, BuildSettingsCatalogue(songs), prefs);
  ConsoleDialogs dialogs;
  // A relative music folder is read from the root, as the program reads it.
  const QString music_folder =
      library::AbsoluteMusicFolder(prefs.Path_audiofiles, RootFolder(parser));
  int status = kExitOk;
  for (const QString& path : files) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString refusal = library::SongFileRefusal(songs, music_folder, absolute);
    if (!refusal.isEmpty()) {
      Skip(path, refusal);
      status = kExitFailed;
      continue;
    }
    const analysis::SongAnalysis a =
        analysis::AnalyzeSong(QFile::encodeName(absolute).toStdString());
    if (!a.error.empty() || a.confidence < min_confidence) {
      Skip(path, !a.error.empty()
                     ? QString::fromStdString(a.error)
                     : QString("confidence %1 is below %2%3")
                           .arg(a.confidence, 0, 'f', 2)
                           .arg(min_confidence, 0, 'f', 2)
                           .arg(a.reason.empty() ? QString()
                                                 : " (" + QString::fromStdString(a.reason) + ")"));
      status = kExitFailed;
      continue;
    }
    editor::EditorSong song = editor::NewEditorSong(
        absolute, library::FormatTempo(library::FoldTempo(static_cast<float>(a.bpm))));
    editor::ApplySuggestedMarkers(a, song.record);
    const editor::SaveResult result =
        editor::SaveRecord(song, editor::SaveMode::kInsert, {music_folder, prefs.Path_sleevesfiles},
                           songs, catalogue, dialogs);
    if (result != editor::SaveResult::kInserted) {
      Skip(path, "the record could not be saved");
      status = kExitFailed;
      continue;
    }
    std::printf("%.2f\t%s\n", a.confidence, QFile::encodeName(path).constData());
    std::fflush(stdout);
  }
  return status;
}

}  // namespace

const CliCommand kAddCommand = {
    "add",
    "[--root DIR] [--min-confidence X] FILE...",
    "Adds songs with the analysis's suggested markers, tags and tempo; prints the confidence, a "
    "tab and the file's name of each song added.",
    DeclareAdd,
    true,
    RunAdd};

}  // namespace tw::cli
