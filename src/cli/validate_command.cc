#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include "app/core/startup.h"
#include "cli/commands.h"
#include "data/data_paths.h"
#include "data/database.h"
#include "data/song_record.h"
#include "data/sql_text.h"
#include "editor/core/editor_song.h"
#include "editor/core/record_validation.h"

namespace tw::cli {
namespace {

QString ProgramRootFolder() {
#ifdef TW_INSTALLED_BUILD
  constexpr bool kInstalled = true;
#else
  constexpr bool kInstalled = false;
#endif
  return ProgramRoot(kInstalled, QCoreApplication::applicationDirPath(), QDir::currentPath());
}

// Validates the song of the query's current row as the editor would before saving it; prints
// its error lines and returns false when there are any.
bool ValidateRow(const QueryResult& row) {
  editor::EditorSong song = editor::EditorSongFromRow(row, QString(), QString());
  const QString errors = editor::ValidateRecord(song.record);
  for (const QString& line : errors.split('\r', Qt::SkipEmptyParts)) {
    std::printf("%s\t%s\n", song.record.id.toUtf8().constData(), line.toUtf8().constData());
  }
  return errors.isEmpty();
}

}  // namespace

// Runs the record editor's validation, its silent adjustments included, on every song or on
// the given ids, and writes nothing: one line per error, "ID<tab>line", in the validation's
// order. Exit status 0 when every checked song is valid, 1 when one is not (or is missing),
// 2 for a usage error.
int RunValidate(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Checks the songs' markers as the record editor does before saving; prints one line per "
      "error: the song id, a tab, the error.");
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption root_option("root", "The program folder (default: the program's own).",
                                       "DIR");
  parser.addOption(root_option);
  parser.addPositionalArgument("ID", "Song ids to check (default: every song).", "[ID...]");
  if (!parser.parse(QStringList{"tunewright-cli validate"} + arguments)) {
    std::fprintf(stderr, "tunewright-cli validate: %s\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(help)) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  const QStringList ids = parser.positionalArguments();
  for (const QString& id : ids) {
    if (!IsDecimalId(id)) {
      std::fprintf(stderr, "tunewright-cli validate: '%s' is not a song id\n", qPrintable(id));
      return 2;
    }
  }

  const QString root = parser.isSet(root_option) ? QDir(parser.value(root_option)).absolutePath()
                                                 : ProgramRootFolder();
  const DataPaths paths(root);
  Database songs;
  if (!songs.Open(paths.SongDatabase())) {
    std::fprintf(stderr, "tunewright-cli validate: cannot open the song database %s\n",
                 qPrintable(paths.SongDatabase()));
    return 1;
  }

  bool all_valid = true;
  if (ids.isEmpty()) {
    QueryResult rows = songs.Query(QString(kSelectSongColumns) + " ORDER BY id");
    while (rows.NextRow()) all_valid = ValidateRow(rows) && all_valid;
  }
  for (const QString& id : ids) {
    QueryResult row = songs.Query(QString(kSelectSongColumns) + " WHERE id='" + id + "'");
    if (!row.NextRow()) {
      std::fprintf(stderr, "tunewright-cli validate: no song with id %s\n", qPrintable(id));
      all_valid = false;
      continue;
    }
    all_valid = ValidateRow(row) && all_valid;
  }
  return all_valid ? 0 : 1;
}

}  // namespace tw::cli
