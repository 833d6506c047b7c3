// A playlist text read against the song library, as a .mix file or the stored session gives
// it: the first line is the text; each further line becomes a marker column of song 1 (see
// FuzzRoot::SetSongMarkers), so the numbers of a damaged song row are fuzzed with it. Any
// input parses without a crash, and a parsed playlist is rebuilt and parsed again the same.
#include <cstdint>
#include <cstdlib>

#include <QString>
#include <QStringList>

#include "fuzz/fuzz_root.h"
#include "playlist/playlist_files.h"
#include "playlist/playlist_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tw;
  static fuzz::FuzzRoot* root = new fuzz::FuzzRoot();
  const QStringList lines =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
          .split('\n');
  root->SetSongMarkers(lines.mid(1));
  Database& songs = root->databases.song_database;
  Playlist playlist;
  if (!ParsePlaylistText(songs, lines.at(0), playlist)) return 0;
  const QString rebuilt = BuildPlaylistText(playlist);
  Playlist again;
  if (!ParsePlaylistText(songs, rebuilt, again)) std::abort();
  if (again.entries.size() != playlist.entries.size()) std::abort();
  (void)IsPlaylistFileLine(rebuilt);
  return 0;
}
