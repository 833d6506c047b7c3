#ifndef TUNEWRIGHT_LIBRARY_CORE_MUSIC_LIBRARY_RULES_H_
#define TUNEWRIGHT_LIBRARY_CORE_MUSIC_LIBRARY_RULES_H_

#include <QString>
#include <QStringList>

namespace tw::library {

// The title of the refusals of "Add folder".
inline constexpr char kAddFolderErrorTitle[] = "Add folder error";
inline constexpr char kNoMusicFolderText[] = "No music directory selected in preferences.";

// The music folder as the scan compares and stores it: absolute (a relative one is read from
// `root`), with "/" at its end; empty when none is set.
QString AbsoluteMusicFolder(const QString& music_folder, const QString& root);

// Why `folder` (absolute) may not be scanned, empty when it may: no music folder set, or a
// folder that is not the music folder or below it (the music folder's text compared
// case-sensitively with the folder's start).
QString ScanFolderRefusal(const QString& music_folder, const QString& folder);

// A stored `files`.`bpm` as the list shows it: read as a number, two decimals, padded with
// "0" to six characters; an empty value stays empty.
QString CatalogueTempoText(const QString& stored);

// The music library's list query for a search text and the order box's text.
QString FileListQuery(const QString& search_text, const QString& order_text);

}  // namespace tw::library

#endif  // TUNEWRIGHT_LIBRARY_CORE_MUSIC_LIBRARY_RULES_H_
