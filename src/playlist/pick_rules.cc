/*
 * Holds the pick rules that both the random generator and the custom builder apply to each song
 * against the songs before it. Some functions compute tempo windows and the anchor test in plain
 * numbers. Others build SQL fragments that callers join after WHERE. SongTimesQuery and
 * ReadSongTimes must agree on one column order. No function keeps state; only ShortenSong draws
 * from the RandomSource it is given.
 */
#include "playlist/pick_rules.h"

#include <cmath>

#include "data/database.h"
#include "data/marker_text.h"
#include "data/preferences.h"
#include "playlist/playlist_parser.h"
#include "playlist/random_source.h"

namespace tw {

TempoWindow FirstSongWindow(const Preferences& prefs, float lowest, float highest) {
  if (prefs.BPM_of_first_song == "Random") return {lowest, highest};
  // Example: a parsed 120 gives a window of 120 to 120.99, and BETWEEN later includes both ends.
  const float low = ParseTimeEntry(prefs.BPM_of_first_song).seconds;
  return {low, low + 0.99f};
}

bool MovesAnchor(float bpm, float anchor, const Preferences& prefs) {
  // The test is inclusive. With the anchor at 128 and Pitch_reset 2, a 130 song moves the anchor
  // and a 130.5 song does not.
  return std::fabs(bpm - anchor) <= prefs.Pitch_reset;
}

TempoWindow AnchorWindow(float anchor, const Preferences& prefs, float lowest, float highest) {
  const float distance = prefs.Maximum_BPM_distance;
  // Example: anchor 124, distance 6, order Ascending and a library topping out at 127 give a
  // window of 124 to 127. Any other order keeps both sides.
  TempoWindow window{anchor - distance, anchor + distance};
  if (prefs.BPM_order_of_songs == "Ascending") {
    window.low = anchor;
  } else if (prefs.BPM_order_of_songs == "Descending") {
    window.high = anchor;
  }
  if (window.high > highest) window.high = highest;
  if (window.low < lowest) window.low = lowest;
  return window;
}

void ExcludeLastPick(QStringList& excluded, const QString& last_id, const Preferences& prefs) {
  // An empty last_id takes the clear branch, so before the first pick the list stays empty.
  if (excluded.size() < prefs.Unique_songs_before_repeating && !last_id.isEmpty()) {
    excluded << last_id;
  } else {
    excluded.clear();
  }
}

QStringList CombinationConditions(const Preferences& prefs, const QueryResult& row, int first) {
  QStringList conditions;
  // Only a flag of exactly 1 in the earlier song's break adds a condition. Each condition requires
  // 0, which a missing intro flag does not meet in SQL.
  if (prefs.Combine_basses == "No" && row.ColumnInteger(first) == 1) conditions << "introbass=0";
  if (prefs.Combine_vocals == "No" && row.ColumnInteger(first + 1) == 1) {
    conditions << "introvocal=0";
  }
  if (prefs.Combine_melodies == "No" && row.ColumnInteger(first + 2) == 1) {
    conditions << "intromelody=0";
  }
  if (prefs.Combine_beats == "No" && row.ColumnInteger(first + 3) == 1) {
    conditions << "introbeats=0";
  }
  return conditions;
}

QString CandidateConditions(const QStringList& excluded_ids, const QString& filter_clause,
                            const QStringList& combination_conditions, const TempoWindow& window) {
  QString sql;
  // The ids are joined unquoted, so they must be decimal row ids.
  if (!excluded_ids.isEmpty()) sql += "id NOT IN (" + excluded_ids.join(',') + ") AND ";
  if (!filter_clause.isEmpty()) sql += filter_clause + " AND ";
  for (const QString& condition : combination_conditions) sql += condition + " AND ";
  return sql + "bpm BETWEEN " + BareNumber(window.low) + " AND " + BareNumber(window.high);
}

bool ShortenSong(const Preferences& prefs, RandomSource& random) {
  if (prefs.Shorten_songs == "Always") return true;
  // Only "Random" draws a bit. "Always" and every other value take nothing from the source.
  return prefs.Shorten_songs == "Random" && random.NextBit() == 1;
}

QString SongTimesQuery(const QString& id) {
  return "SELECT id, filename, introprefix, introstart, introend, introloopstart, introloopend, "
         "introlooprepeat, breakstart, breakend, breakloopstart, breakloopend, breaklooprepeat, "
         "breakcontinue, skipstart, skipend FROM music WHERE id='" +
         id + "' LIMIT 1";
}

SongTimes ReadSongTimes(const QueryResult& row, int first) {
  // Offsets count from introprefix: 2 is introend, 6 to 10 are the break markers, and 12 and 13
  // are the skip. Introstart, the intro loop columns and breakcontinue are passed over.
  auto marker = [&](int offset) { return MarkerSeconds(row.ColumnText(first + offset)); };
  SongTimes t;
  t.introend = marker(2);
  t.breakstart = marker(6);
  t.breakend = marker(7);
  t.breakloopstart = marker(8);
  t.breakloopend = marker(9);
  t.breaklooprepeat = row.ColumnInteger(first + 10);
  t.skipstart = marker(12);
  t.skipend = marker(13);
  return t;
}

float RunningTime(SongPosition position, const SongTimes& t, bool shortened, const QString& path,
                  const SongLengthProbe& song_length) {
  // Example: a shortened last song with intro end 30, break end 210 and a skip from 40 to 60 runs
  // 210 − 30 − 20 = 160 s.
  const float skip = shortened ? t.skipend - t.skipstart : 0.0f;
  // A shortened last song fades out over its break and stops at its end.
  if (position == kLastSong && shortened) return t.breakend - t.introend - skip;
  return SongPlayTime(position, t.introend, t.breakend, t.breakloopstart, t.breakloopend,
                      t.breaklooprepeat, path, song_length) -
         skip;
}

}  // namespace tw
