#ifndef TUNEWRIGHT_LIBRARY_RECORD_EDITOR_REQUEST_H_
#define TUNEWRIGHT_LIBRARY_RECORD_EDITOR_REQUEST_H_

#include <QString>

namespace tw {

// What the record editor is opened with from a library window: a new song (the
// browser's "Add record", the music library's "Add to database") or a stored one (the
// browser's "Edit"); the window is its opener and stays disabled while it is open.
struct RecordEditorRequest {
  enum class Mode { kAdd, kEdit };
  Mode mode = Mode::kEdit;
  QString id;             // kEdit: the song's `music`.`id`
  QString absolute_path;  // the song file
  QString file_name;      // the file-name part, for the editor's title
  QString tempo;          // kAdd: the detected tempo; kEdit: empty, the stored tempo is used
};

}  // namespace tw

#endif  // TUNEWRIGHT_LIBRARY_RECORD_EDITOR_REQUEST_H_
