/*
 * Builds the EditorSong that the record editor works on, either from a new audio file's tags or
 * from a row of music, and supplies the texts to write when it is saved. Loading keeps each marker
 * column's stored text beside its parsed value, and SavedMarkerText gives that text back while the
 * value is unchanged. Beat lists are normalised to carriage-return lines, and sleeve names become
 * absolute picture paths or empty.
 */
#include "editor/core/editor_song.h"

#include <algorithm>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "data/database.h"
#include "data/marker_text.h"
#include "data/schema.h"
#include "data/sql_text.h"
#include "engine/tags.h"

namespace tw::editor {
namespace {

// Returns the position of `name` in schema::kMusicColumns, or the array's size when the name is
// absent.
int MusicColumnIndex(const char* name) {
  const auto it = std::find_if(schema::kMusicColumns.begin(), schema::kMusicColumns.end(),
                               [&](const char* column) { return std::strcmp(column, name) == 0; });
  return static_cast<int>(it - schema::kMusicColumns.begin());
}

// Searches kMarkerColumns the same way; a name that is not in it gives kMarkerColumns.size(),
// which SavedMarkerText checks for.
int MarkerColumnIndex(const char* name) {
  const auto it =
      std::find_if(kMarkerColumns.begin(), kMarkerColumns.end(),
                   [&](const MarkerColumn& c) { return std::strcmp(c.name, name) == 0; });
  return static_cast<int>(it - kMarkerColumns.begin());
}

}  // namespace

EditorSong NewEditorSong(const QString& path, const QString& tempo_text) {
  EditorSong song;
  song.record.filename = path;
  song.record.bpm = static_cast<float>(LeadingNumber(tempo_text));
  engine::TrackTags tags;
  // When reading the tags fails, the record keeps no tag values. A year tag that is not a plain
  // number, such as "1998-05", becomes 0 through toLongLong.
  if (engine::ReadTags(QFile::encodeName(path).toStdString(), &tags)) {
    song.record.artist = QString::fromStdString(tags.artist);
    song.record.title = QString::fromStdString(tags.title);
    song.record.year = QString::fromStdString(tags.year).toLongLong();
    song.record.genre = QString::fromStdString(tags.genre);
  }
  return song;
}

EditorSong EditorSongFromRow(const QueryResult& row, const QString& path,
                             const QString& sleeves_folder) {
  EditorSong song;
  song.record = ReadSongRecord(row);
  // The absolute path passed in replaces the stored filename.
  song.record.filename = path;
  song.record.introbeatlist = EditorBeatList(song.record.introbeatlist);
  song.record.breakbeatlist = EditorBeatList(song.record.breakbeatlist);
  for (size_t i = 0; i < kMarkerColumns.size(); ++i) {
    // The raw text is looked up by column name, so the order of kMarkerColumns need not match the
    // table's.
    song.stored_marker_texts[i] = row.ColumnText(MusicColumnIndex(kMarkerColumns[i].name));
  }
  // The stored name is saved first, because the record's sleeve is then replaced with a path that
  // may be empty.
  song.stored_sleeve = song.record.sleeve;
  song.record.sleeve = SleeveField(song.stored_sleeve, sleeves_folder);
  song.loaded_sleeve_field = song.record.sleeve;
  return song;
}

EditorSong LoadEditorSong(Database& songs, const QString& path, const QString& music_folder,
                          const QString& sleeves_folder) {
  QString relative = path;
  // Every occurrence of the music folder is removed; for example "/m/x/a.mp3" with the folder
  // "/m/" gives "x/a.mp3".
  if (!music_folder.isEmpty()) relative.remove(music_folder);
  QueryResult row = songs.Query(QString(kSelectSongColumns) + " WHERE filename='" +
                                EscapeQuotes(relative) + "' LIMIT 1");
  // The row is converted even when nothing was found; its marker texts are then cleared so that
  // none of them is reused at saving.
  const bool found = row.NextRow();
  EditorSong song = EditorSongFromRow(row, path, sleeves_folder);
  song.from_database = found;
  if (!found) song.stored_marker_texts = {};
  return song;
}

QString EditorBeatList(const QString& stored) {
  QString list = stored;
  // The two-character sequences are replaced before real line feeds, and every break ends up as
  // CR, so "1:30\n2:00" written with a backslash splits into "1:30" and "2:00".
  list.replace(QLatin1String("\\n"), QLatin1String("\r"));
  list.replace(QLatin1String("\\r"), QLatin1String("\r"));
  list.replace('\n', '\r');
  QStringList entries = list.split('\r');
  for (QString& entry : entries) {
    QString dotted = entry;
    dotted.replace(':', '.');
    // A colon becomes a dot only when MarkerSeconds reads both forms as the same number of
    // seconds; otherwise the entry stays as stored.
    if (MarkerSeconds(dotted) == MarkerSeconds(entry)) entry = dotted;
  }
  return entries.join('\r');
}

QString BeatListWithLineFeeds(const QString& list) {
  QString fed = list;
  fed.replace(QLatin1String("\\n"), QLatin1String("\n"));
  fed.replace(QLatin1String("\\r"), QLatin1String("\n"));
  fed.replace('\r', '\n');
  return fed;
}

QString SleeveField(const QString& stored_sleeve, const QString& sleeves_folder) {
  // The suffix is compared in lower case, so "A.JPG" is shown while "a.jpeg" is not.
  static const QStringList kShown = {"jpg", "png", "bmp"};
  const QString path = sleeves_folder + stored_sleeve;
  if (stored_sleeve.isEmpty() || !kShown.contains(QFileInfo(stored_sleeve).suffix().toLower()))
    return QString();
  // The folder and the name are joined as plain text, and the result must be an existing file.
  return QFileInfo(path).isFile() ? path : QString();
}

QString SavedMarkerText(const EditorSong& song, const char* column, float seconds) {
  const int i = MarkerColumnIndex(column);
  if (i < static_cast<int>(kMarkerColumns.size())) {
    const QString& stored = song.stored_marker_texts[i];
    // The stored text is used only when it parses to exactly the value being saved, so a marker
    // that has moved, by any float difference, is written fresh.
    if (!stored.isEmpty() && MarkerSeconds(stored) == seconds) return stored;
  }
  return MarkerText(seconds, 4);
}

}  // namespace tw::editor
