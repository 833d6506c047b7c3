/*
 * Text rules for the music library. They turn the configured music folder into the absolute,
 * slash-ended form the scan stores, decide whether a chosen folder may be scanned, reformat a
 * stored tempo for the list, and build the list's SQL from the search and order boxes.
 */
#include "library/core/music_library_rules.h"

#include <QDir>

#include "data/marker_text.h"
#include "data/search_clause.h"
#include "library/core/detect_tempo.h"

namespace tw::library {

QString AbsoluteMusicFolder(const QString& music_folder, const QString& root) {
  if (music_folder.isEmpty()) return {};
  // A relative folder is resolved against `root`. cleanPath drops "." and ".." and any trailing
  // slash, so the slash is added back below: "music" under "/home/u" gives "/home/u/music/".
  QString folder = QDir::cleanPath(QDir(root).absoluteFilePath(music_folder));
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

QString ScanFolderRefusal(const QString& music_folder, const QString& folder) {
  if (music_folder.isEmpty()) return kNoMusicFolderText;
  // The requester names the music folder itself without the separator at its end.
  const QString with_slash = folder.endsWith('/') ? folder : folder + '/';
  // This is a plain prefix test on text. With music folder "/m/", the folder "/m" passes once its
  // slash is added, while "/mx" fails.
  if (!with_slash.startsWith(music_folder, Qt::CaseSensitive)) {
    return "The choosen folder is not a subfolder of " + music_folder;
  }
  return {};
}

QString CatalogueTempoText(const QString& stored) {
  if (stored.isEmpty()) return {};
  return FormatTempo(static_cast<float>(LeadingNumber(stored)));
}

QString FileListQuery(const QString& search_text, const QString& order_text) {
  QString sql = "SELECT bpm,file,folder,added FROM files" +
                SearchWhereClause(search_text, {"bpm", "file", "folder"});
  const QString order = order_text.toLower();
  if (order != QLatin1String("order...")) {
    sql += " ORDER BY " + order;
    if (order == QLatin1String("added")) sql += " DESC";
  }
  return sql;
}

}  // namespace tw::library
