#ifndef TUNEWRIGHT_EDITOR_CORE_RECORD_SAVING_H_
#define TUNEWRIGHT_EDITOR_CORE_RECORD_SAVING_H_

#include <QString>

#include "data/song_record.h"
#include "editor/core/editor_song.h"

namespace tw {
class Database;
class Dialogs;
}  // namespace tw

namespace tw::editor {

enum class SaveMode { kInsert, kUpdate };

// Add windows insert; every other editor window updates, even when its record has gone.
SaveMode SaveModeForTitle(const QString& window_title);

struct SaveFolders {
  QString music_folder;    // `Path_audiofiles`
  QString sleeves_folder;  // `Path_sleevesfiles`
};

enum class SaveResult {
  kInvalid,       // validation refused the record; the editor stays open with its adjustments
  kInserted,      // a new row, and its `files` row marked added
  kInsertFailed,  // the INSERT failed: nothing else was written; the editor closes all the same
  kUpdated,       // the UPDATE ran (its result is not examined)
};

// The row as it is written: file and sleeve relative to their folders, the tempo from the
// markers, every other value as the editor holds it.
SongRecord RowToSave(const EditorSong& song, const SaveFolders& folders);

// The statement that writes the song, markers the user did not change with their stored text.
QString SaveStatement(const EditorSong& song, SaveMode mode, const SaveFolders& folders);

// "Save": validates (showing the errors) and writes the song with one INSERT or UPDATE; after
// an INSERT the file's catalogue row is marked added.
SaveResult SaveRecord(EditorSong& song, SaveMode mode, const SaveFolders& folders, Database& songs,
                      Database& file_catalogue, Dialogs& dialogs);

}  // namespace tw::editor

#endif  // TUNEWRIGHT_EDITOR_CORE_RECORD_SAVING_H_
