#include "data/song_statistics.h"

#include "data/database.h"

namespace tw {
namespace {

// Every column a candidate query of the generator reads, tempo first. The query then walks
// its tempo window inside this index alone: looking each candidate row up in the table costs
// about five times as much, since ORDER BY RANDOM() visits every row of the window.
constexpr const char* kCandidateIndex =
    "CREATE INDEX IF NOT EXISTS index_candidates ON music(bpm, id, filename, introprefix, "
    "introstart, introend, introloopstart, introloopend, introlooprepeat, breakstart, breakend, "
    "breakloopstart, breakloopend, breaklooprepeat, breakcontinue, skipstart, skipend, breakbass, "
    "breakvocal, breakmelody, breakbeats, introbass, introvocal, intromelody, introbeats, artist, "
    "year, label, country, genre)";

}  // namespace

bool RefreshSongStatistics(Database& songs) {
  // Made once and kept up to date by SQLite from then on; a database that cannot be written
  // goes without it, and its queries are slower, never wrong.
  songs.Execute(kCandidateIndex);
  const int64_t rows = songs.LookupInteger("SELECT COUNT(id) FROM music");
  if (rows == 0) return false;  // ANALYZE records nothing for an empty table
  // The first number of a stat text is the table's row count when it was gathered. An index
  // just made has no statistics yet, and a database without the statistics table fails the
  // query: both read as none.
  const int64_t analysed =
      songs.LookupText("SELECT stat FROM sqlite_stat1 WHERE tbl='music' AND idx='index_candidates'")
          .section(' ', 0, 0)
          .toLongLong();
  if (analysed > 0 && rows <= 2 * analysed && 2 * rows >= analysed) return false;
  return songs.Execute("ANALYZE music");
}

}  // namespace tw
