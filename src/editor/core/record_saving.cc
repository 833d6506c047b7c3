/*
 * Writes the editor's song to the database. SaveRecord first validates, which may also adjust the
 * record, and then runs one INSERT or UPDATE built by SaveStatement. SaveStatement relies on
 * RowToSave to make the file and sleeve paths relative to their folders and to recompute the tempo
 * from the markers. After a successful insert, the file's row in the catalogue is marked as added.
 */
#include "editor/core/record_saving.h"

#include "data/database.h"
#include "data/song_statements.h"
#include "data/sql_text.h"
#include "editor/core/record_validation.h"
#include "editor/core/tempo_derivation.h"

namespace tw::editor {
namespace {

// QString::remove drops every occurrence of the folder text, not only a leading one; an empty
// folder leaves the text unchanged.
QString Without(QString text, const QString& folder) {
  if (!folder.isEmpty()) text.remove(folder);
  return text;
}

}  // namespace

SaveMode SaveModeForTitle(const QString& window_title) {
  return window_title.startsWith(QLatin1String("Tunewright - Database - Add")) ? SaveMode::kInsert
                                                                               : SaveMode::kUpdate;
}

SongRecord RowToSave(const EditorSong& song, const SaveFolders& folders) {
  SongRecord row = song.record;
  row.filename = Without(row.filename, folders.music_folder);
  // A sleeve still equal to the loaded field text keeps its stored text; only an edited sleeve is
  // made relative.
  row.sleeve = song.record.sleeve == song.loaded_sleeve_field
                   ? song.stored_sleeve
                   : Without(song.record.sleeve, folders.sleeves_folder);
  row.bpm = DeriveBpm(song.record);
  return row;
}

QString SaveStatement(const EditorSong& song, SaveMode mode, const SaveFolders& folders) {
  const SongRecord row = RowToSave(song, folders);
  const MarkerColumnText marker_text = [&](const char* column, float seconds) {
    return SavedMarkerText(song, column, seconds);
  };
  return mode == SaveMode::kInsert ? SongInsertStatement(row, marker_text)
                                   : SongUpdateStatement(row, marker_text);
}

SaveResult SaveRecord(EditorSong& song, SaveMode mode, const SaveFolders& folders, Database& songs,
                      Database& file_catalogue, Dialogs& dialogs) {
  // Runs before anything is written; its adjustments stay in song.record and so reach the
  // statement.
  if (!ValidateRecord(song.record, dialogs).isEmpty()) return SaveResult::kInvalid;
  if (mode == SaveMode::kUpdate) {
    // An id that is not a row id names no row; it must not reach the statement's WHERE.
    if (IsDecimalId(song.record.id)) songs.Execute(SaveStatement(song, mode, folders));
    return SaveResult::kUpdated;
  }
  if (!songs.Execute(SaveStatement(song, mode, folders))) return SaveResult::kInsertFailed;

  const QString& path = song.record.filename;
  // Splits at the last slash: "a/b/c.mp3" gives file "c.mp3" and folder music_folder + "a/b/";
  // without a slash, slash is -1, the file is the whole path and the folder is music_folder alone.
  const qsizetype slash = path.lastIndexOf('/');
  const QString file = path.mid(slash + 1);
  const QString folder = folders.music_folder + Without(path.left(slash + 1), folders.music_folder);
  file_catalogue.Execute("UPDATE files SET added='Yes' WHERE file='" + EscapeQuotes(file) +
                         "' AND folder='" + EscapeQuotes(folder) + "'");
  return SaveResult::kInserted;
}

}  // namespace tw::editor
