/*
 * Saves the current playlist to a .mix file and loads one back through file requesters. A file
 * holds one PlaylistText line, built from the playlist's entries and ended with CR LF. Loading
 * reads only that first line, checks its shape and hands it to LoadPlaylist, then stores it as the
 * session playlist. Both requesters start in the playlists folder, which is created when missing.
 */
#include "playlist/playlist_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "data/whole_file.h"
#include "playlist/load_playlist.h"
#include "playlist/playlist_parser.h"
#include "playlist/playlist_services.h"

namespace tw {
namespace {

constexpr const char* kPattern = ".mix|*.mix";
// A playlist line is short; anything longer than this is not a playlist file.
constexpr qint64 kMaximumLineBytes = 16 * 1024 * 1024;

// The comparison ignores case, so .MIX passes too.
bool HasMixExtension(const QString& path) {
  return QFileInfo(path).suffix().toLower() == QLatin1String("mix");
}

QString PlaylistsFolder(const PlaylistServices& services) {
  const QString folder = services.paths.Resolve("playlists");
  QDir().mkpath(folder);
  return folder;
}

QString ReadFirstLine(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray line = file.readLine(kMaximumLineBytes);
  // The UTF-8 byte order mark is dropped, along with the CR LF that WritePlaylistFile appends.
  if (line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  return QString::fromUtf8(line);
}

}  // namespace

bool WritePlaylistFile(const QString& path, const QString& text) {
  return WriteWholeFile(path, (text + "\r\n").toUtf8());
}

QString BuildPlaylistText(const Playlist& playlist) {
  QStringList ids;
  QStringList times;
  for (const PlaylistEntry& e : playlist.entries) {
    // An entry whose pitch is kNoPitch gets the reset mark, and one with shortened 1 gets the
    // shortened mark. This is the same format CustomPlaylistBuilder::TextOf writes.
    ids << e.id + (e.pitch == QLatin1String(kNoPitch) ? QString(kTempoResetMark) : QString());
    times << QString::number(e.playtime, 'f', 2) +
                 (e.shortened == 1 ? QString(kShortenedMark) : QString());
  }
  return ids.join(',') + '|' + times.join(',');
}

QString NativePath(const QString& path) {
  QString native = path;
  // Backslashes become slashes first, so a path written with either separator ends up native.
  native.replace('\\', '/');
  return QDir::toNativeSeparators(native);
}

bool IsPlaylistFileLine(const QString& line) {
  // An accepted line has the bar and a comma, and its first id carries the reset mark, as the
  // builder gives its first song.
  if (!line.contains('|') || !line.contains(',')) return false;
  return line.section(',', 0, 0).endsWith(kTempoResetMark);
}

void SavePlaylistFile(PlaylistServices& services) {
  for (;;) {
    const QString folder = PlaylistsFolder(services);
    const QString path = services.dialogs.SaveFileRequester(
        "Save playlist as...", NativePath(folder + "/playlist.mix"), kPattern);
    // An empty path means the requester was cancelled.
    if (path.isEmpty()) return;
    if (!HasMixExtension(path)) {
      services.dialogs.Message("Playlist saving error", "Playlist file must have mix-extension.",
                               DialogIcon::kError);
      // Asks for a name again instead of appending the extension.
      continue;
    }
    if (QFileInfo::exists(path)) {
      const DialogAnswer answer =
          services.dialogs.Message("Save playlist warning",
                                   "File " + QFileInfo(path).fileName() +
                                       " already exists.\r\rDo you want to overwrite this file?",
                                   DialogIcon::kWarning, DialogButtons::kYesNoCancel);
      // No asks for another name; Cancel or any other answer abandons the save.
      if (answer == DialogAnswer::kNo) continue;
      if (answer != DialogAnswer::kYes) return;
    }
    if (!WritePlaylistFile(path, BuildPlaylistText(services.playlist))) {
      // Never reported as saved when it was not: the old file, if any, is still whole.
      services.dialogs.Message("Playlist saving error",
                               "File " + QFileInfo(path).fileName() + " cannot be written.",
                               DialogIcon::kError);
    }
    return;
  }
}

void LoadPlaylistFile(PlaylistServices& services) {
  const QString folder = PlaylistsFolder(services);
  const QString path = services.dialogs.OpenFileRequester("Choose playlist file to load",
                                                          NativePath(folder + "/*.mix"), kPattern);
  if (path.isEmpty()) return;
  // A path without the extension reads as an empty line, so it gets the same not-a-playlist
  // message.
  const QString line = HasMixExtension(path) ? ReadFirstLine(path) : QString();
  if (!IsPlaylistFileLine(line)) {
    services.dialogs.Message("Playlist loading error", "File is not a Tunewright playlist file.",
                             DialogIcon::kError);
    return;
  }
  // A file none of whose songs are known loads nothing; storing it would make the next start
  // restore an empty playlist instead of the one still playing.
  if (LoadPlaylist(services, line, false)) StoreSessionPlaylist(services.paths, line);
}

}  // namespace tw
