#include <cstdio>

#include <QCommandLineParser>

#include "cli/commands.h"
#include "data/data_paths.h"
#include "data/database.h"
#include "data/song_record.h"
#include "data/sql_text.h"
#include "editor/core/editor_song.h"
#include "editor/core/record_validation.h"

namespace tw::cli {
namespace {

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

void DeclareValidate(QCommandLineParser& parser) {
  AddRootOption(parser);
  parser.addPositionalArgument("ID", "Song ids to check (default: every song).", "[ID...]");
}

// Runs the record editor's validation, its silent adjustments included, on every song or on
// the given ids, and writes nothing: one line per error, "ID<tab>line", in the validation's
// order. Exit status 0 when every checked song is valid, 1 when one is not (or is missing),
// 2 for a usage error.
int RunValidate(const QCommandLineParser& parser) {
  const QStringList ids = parser.positionalArguments();
  for (const QString& id : ids) {
    if (!IsDecimalId(id)) return UsageError(kValidateCommand, "'" + id + "' is not a song id");
  }
  const QString root = RootFolder(parser);
  const DataPaths paths(root);
  Database songs;
  if (!songs.Open(paths.SongDatabase())) {
    std::fprintf(stderr, "tunewright-cli validate: cannot open the song database %s\n",
                 qPrintable(paths.SongDatabase()));
    return kExitFailed;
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
  return all_valid ? kExitOk : kExitFailed;
}

}  // namespace

const CliCommand kValidateCommand = {
    "validate",
    "[--root DIR] [ID...]",
    "Checks the songs' markers as the record editor does before saving; prints one line per "
    "error: the song id, a tab, the error.",
    DeclareValidate,
    true,
    RunValidate};

}  // namespace tw::cli
