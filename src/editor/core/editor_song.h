#ifndef TUNEWRIGHT_EDITOR_CORE_EDITOR_SONG_H_
#define TUNEWRIGHT_EDITOR_CORE_EDITOR_SONG_H_

#include <array>

#include <QString>

#include "data/song_record.h"

namespace tw {
class Database;
class QueryResult;
}  // namespace tw

namespace tw::editor {

// One marker column of `music` and the record field that holds it.
struct MarkerColumn {
  const char* name;
  float SongRecord::*field;
};

inline constexpr std::array<MarkerColumn, 13> kMarkerColumns = {{
    {"introprefix", &SongRecord::introprefix},
    {"introstart", &SongRecord::introstart},
    {"introend", &SongRecord::introend},
    {"breakstart", &SongRecord::breakstart},
    {"breakend", &SongRecord::breakend},
    {"breakmute", &SongRecord::breakmute},
    {"breakcontinue", &SongRecord::breakcontinue},
    {"introloopstart", &SongRecord::introloopstart},
    {"introloopend", &SongRecord::introloopend},
    {"breakloopstart", &SongRecord::breakloopstart},
    {"breakloopend", &SongRecord::breakloopend},
    {"skipstart", &SongRecord::skipstart},
    {"skipend", &SongRecord::skipend},
}};

// The song open in the record editor. While it is open, `record.filename` is the absolute
// path of the audio file and `record.sleeve` the Sleeve field (the picture's absolute path, or
// empty); the metadata texts and flags are those the window shows in its controls.
struct EditorSong {
  SongRecord record;
  // What each marker column held when the record was read (kMarkerColumns order); a marker
  // whose value is still the one its text reads as is written back with this text, so that
  // opening and saving a record moves no marker. Empty for a new record.
  std::array<QString, kMarkerColumns.size()> stored_marker_texts;
  // The stored sleeve and the Sleeve field it gave: a sleeve the editor cannot show (a missing
  // file, a "jpeg" name) is kept as stored unless the user chooses another picture.
  QString stored_sleeve;
  QString loaded_sleeve_field;
  // True when the record was read from a row of `music`.
  bool from_database = false;
};

// Add: a fresh record for the file at `path` with the detected or typed tempo and the file's
// tags (artist, title, year, genre; empty for a file without them): no markers, repeat counts
// 0, empty beat lists.
EditorSong NewEditorSong(const QString& path, const QString& tempo_text);

// Edit: the row of `music` whose filename is `path` without the music folder, as the editor
// holds it. Without such a row the record is empty (repeat counts 1) and not from_database.
EditorSong LoadEditorSong(Database& songs, const QString& path, const QString& music_folder,
                          const QString& sleeves_folder);

// The current row of a "SELECT * FROM music" query as the editor holds it.
EditorSong EditorSongFromRow(const QueryResult& row, const QString& path,
                             const QString& sleeves_folder);

// A stored beat list in the form the editor holds it: every line break (LF, CR, the sequences
// backslash-n and backslash-r) a carriage return, and "." between minutes and seconds where
// that reads as the same time ("01:23" keeps its ":", since "01.23" would be 1.23 s).
QString EditorBeatList(const QString& stored);

// A beat list with every line break (CR, and the sequences backslash-n and backslash-r) a line
// feed, the form in which the editor adds, removes and checks entries.
QString BeatListWithLineFeeds(const QString& list);

// The Sleeve field for a stored sleeve name: the picture's absolute path when it is a "jpg",
// "png" or "bmp" file that exists in the sleeves folder, else empty.
QString SleeveField(const QString& stored_sleeve, const QString& sleeves_folder);

// The text written for a marker column at saving: the stored one, when it is not empty and the
// value is still the one it reads as, else MarkerText(seconds, 4).
QString SavedMarkerText(const EditorSong& song, const char* column, float seconds);

}  // namespace tw::editor

#endif  // TUNEWRIGHT_EDITOR_CORE_EDITOR_SONG_H_
