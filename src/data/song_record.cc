/*
 * Turns one row of a "SELECT * FROM music" query into a SongRecord by reading each column at its
 * position in the Column enum. Marker columns are stored as text and become seconds through
 * MarkerSeconds, flag columns are folded to 0 or 1, and loop repeat counts are raised to at least
 * 1.
 */
#include "data/song_record.h"

#include <algorithm>

#include "data/database.h"
#include "data/marker_text.h"

namespace tw {
namespace {

// Column indexes of a "SELECT * FROM music" row.
enum Column {
  // Each name's value is its column's position, counting from 0 for the id, so the list must keep
  // the table's order with no gaps: a column added or moved shifts every index after it.
  kId,
  kArtist,
  kTitle,
  kBpm,
  kIntroPrefix,
  kIntroFade,
  kIntroStart,
  kIntroEnd,
  kIntroBeatList,
  kIntroBass,
  kIntroVocal,
  kIntroMelody,
  kIntroBeats,
  kBreakFade,
  kBreakStart,
  kBreakEnd,
  kBreakBeatList,
  kBreakBass,
  kBreakVocal,
  kBreakMelody,
  kBreakBeats,
  kGenre,
  kFilename,
  kSleeve,
  kYear,
  kLabel,
  kCatno,
  kCountry,
  kBreakMute,
  kBreakContinue,
  kIntroLoopStart,
  kIntroLoopEnd,
  kBreakLoopStart,
  kBreakLoopEnd,
  kIntroLoopRepeat,
  kBreakLoopRepeat,
  kSkipStart,
  kSkipEnd,
};

float Marker(const QueryResult& row, int column) { return MarkerSeconds(row.ColumnText(column)); }
// Any nonzero integer, such as 2 or -1, reads as 1, so a flag field holds only 0 or 1 after
// reading.
int Flag(const QueryResult& row, int column) { return row.ColumnInteger(column) != 0 ? 1 : 0; }
// A stored 0 or negative count becomes 1 (max(1, 0) = 1) and 3 stays 3, so a read record never
// holds a repeat count below 1.
int64_t Repeat(const QueryResult& row, int column) {
  return std::max<int64_t>(1, row.ColumnInteger(column));
}

}  // namespace

// The id, the text fields and both beat lists are taken as raw column text, bpm as a float and
// year as an integer; only markers, flags and repeat counts are converted.
SongRecord ReadSongRecord(const QueryResult& row) {
  SongRecord r;
  r.id = row.ColumnText(kId);
  r.artist = row.ColumnText(kArtist);
  r.title = row.ColumnText(kTitle);
  r.bpm = row.ColumnFloat(kBpm);
  r.introprefix = Marker(row, kIntroPrefix);
  r.introfade = Flag(row, kIntroFade);
  r.introstart = Marker(row, kIntroStart);
  r.introend = Marker(row, kIntroEnd);
  r.introbeatlist = row.ColumnText(kIntroBeatList);
  r.introbass = Flag(row, kIntroBass);
  r.introvocal = Flag(row, kIntroVocal);
  r.intromelody = Flag(row, kIntroMelody);
  r.introbeats = Flag(row, kIntroBeats);
  r.breakfade = Flag(row, kBreakFade);
  r.breakstart = Marker(row, kBreakStart);
  r.breakend = Marker(row, kBreakEnd);
  r.breakbeatlist = row.ColumnText(kBreakBeatList);
  r.breakbass = Flag(row, kBreakBass);
  r.breakvocal = Flag(row, kBreakVocal);
  r.breakmelody = Flag(row, kBreakMelody);
  r.breakbeats = Flag(row, kBreakBeats);
  r.genre = row.ColumnText(kGenre);
  r.filename = row.ColumnText(kFilename);
  r.sleeve = row.ColumnText(kSleeve);
  r.year = row.ColumnInteger(kYear);
  r.label = row.ColumnText(kLabel);
  r.catno = row.ColumnText(kCatno);
  r.country = row.ColumnText(kCountry);
  r.breakmute = Marker(row, kBreakMute);
  r.breakcontinue = Marker(row, kBreakContinue);
  r.introloopstart = Marker(row, kIntroLoopStart);
  r.introloopend = Marker(row, kIntroLoopEnd);
  r.breakloopstart = Marker(row, kBreakLoopStart);
  r.breakloopend = Marker(row, kBreakLoopEnd);
  r.introlooprepeat = Repeat(row, kIntroLoopRepeat);
  r.breaklooprepeat = Repeat(row, kBreakLoopRepeat);
  r.skipstart = Marker(row, kSkipStart);
  r.skipend = Marker(row, kSkipEnd);
  return r;
}

}  // namespace tw
