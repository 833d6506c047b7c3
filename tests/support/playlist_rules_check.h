/*
 * Parses a playlist text of ids and running times, looks each id up in the music table, and checks
 * the list in two passes: the pick rules (tempo window, anchor marks, repeats, element clashes,
 * filters) and the time rules (running times, shorten marks, song count, total time).
 * BrokenPlaylistRules joins both passes and adds a message for an empty playlist.
 */
#ifndef TUNEWRIGHT_TESTS_SUPPORT_PLAYLIST_RULES_CHECK_H_
#define TUNEWRIGHT_TESTS_SUPPORT_PLAYLIST_RULES_CHECK_H_

#include <cmath>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "data/database.h"
#include "data/marker_text.h"
#include "data/preferences.h"

namespace tw::testing {

// The rules a playlist keeps, restated from the preferences alone (no code of the program's
// rules), so that a generated playlist and one built by hand are checked alike. Each function
// returns the broken rules, one text each; none when the playlist keeps them.

// One song of a PlaylistText with what the rules read of its record.
struct CheckedSong {
  // The id with any trailing "R" removed.
  QString id;
  bool reset = false;  // the "R" mark
  // With any trailing "S" removed; a missing time reads as 0.
  float time = 0;
  bool shortened = false;
  // False when no row has the id; the record fields then stay zero.
  bool found = false;
  float bpm = 0;
  QString artist, year, label, country, genre;
  // Read as integers; the clash rule treats 1 in brk as present and any nonzero intro value as
  // present.
  int intro[4] = {};  // bass, vocal, melody, beats
  int brk[4] = {};
  // Marker texts converted to seconds by MarkerSeconds.
  float introend = 0, breakend = 0, breakloopstart = 0, breakloopend = 0, skipstart = 0,
        skipend = 0;
  int64_t breaklooprepeat = 0;
};

// The text is "ids|times", both comma-separated: "12R,7|180.5,95S" gives song 12 with its anchor
// mark and 180.5 s, then song 7 shortened with 95 s. Empty text gives no songs.
inline std::vector<CheckedSong> ReadCheckedSongs(Database& songs, const QString& text) {
  std::vector<CheckedSong> out;
  if (text.isEmpty()) return out;
  const QStringList ids = text.section('|', 0, 0).split(',');
  const QStringList times = text.section('|', 1, 1).split(',');
  for (qsizetype i = 0; i < ids.size(); ++i) {
    CheckedSong s;
    s.id = ids[i];
    s.reset = s.id.endsWith('R');
    if (s.reset) s.id.chop(1);
    QString time = i < times.size() ? times[i] : QString();
    s.shortened = time.endsWith('S');
    if (s.shortened) time.chop(1);
    s.time = time.toFloat();
    // One query per song; only its first row is read.
    QueryResult row = songs.Query(
        "SELECT bpm, artist, year, label, country, genre, introbass, introvocal, intromelody, "
        "introbeats, breakbass, breakvocal, breakmelody, breakbeats, introend, breakend, "
        "breakloopstart, breakloopend, breaklooprepeat, skipstart, skipend FROM music WHERE id='" +
        s.id + "'");
    if (row.NextRow()) {
      s.found = true;
      s.bpm = row.ColumnFloat(0);
      s.artist = row.ColumnText(1);
      s.year = row.ColumnText(2);
      s.label = row.ColumnText(3);
      s.country = row.ColumnText(4);
      s.genre = row.ColumnText(5);
      // Columns 6 to 9 and 10 to 13 both run bass, vocal, melody, beats.
      for (int k = 0; k < 4; ++k) {
        s.intro[k] = static_cast<int>(row.ColumnInteger(6 + k));
        s.brk[k] = static_cast<int>(row.ColumnInteger(10 + k));
      }
      auto seconds = [&](int c) { return MarkerSeconds(row.ColumnText(c)); };
      s.introend = seconds(14);
      s.breakend = seconds(15);
      s.breakloopstart = seconds(16);
      s.breakloopend = seconds(17);
      s.breaklooprepeat = row.ColumnInteger(18);
      s.skipstart = seconds(19);
      s.skipend = seconds(20);
    }
    out.push_back(s);
  }
  return out;
}

// `selected` is a "|"-separated list and empty means no filter; both sides are case-folded, so
// with substring on, "House|Techno" passes the genre "Deep house".
inline bool PassesFilter(const QString& selected, const QString& value, bool substring) {
  if (selected.isEmpty()) return true;
  for (const QString& v : selected.split('|')) {
    const QString a = v.toCaseFolded(), b = value.toCaseFolded();
    if (substring ? b.contains(a) : a == b) return true;
  }
  return false;
}

// Tempo window, anchor marks, repeats, element clashes and filters of every song.
inline std::vector<std::string> BrokenPickRules(const std::vector<CheckedSong>& list,
                                                const Preferences& p) {
  std::vector<std::string> broken;
  auto fail = [&](size_t i, const std::string& what) {
    broken.push_back("song " + std::to_string(i + 1) + ": " + what);
  };
  // The tempo of the latest song with an anchor mark; the first song is checked apart, so the 0 is
  // never compared.
  float anchor = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const CheckedSong& s = list[i];
    if (!s.found) {
      fail(i, "no such song");
      continue;
    }
    // Unless "Random", the tempo must lie within 0.99 above the preference's first word: "128"
    // allows 128 to 128.99.
    if (i == 0) {
      if (!s.reset) fail(i, "the first song does not move the anchor");
      if (p.BPM_of_first_song != "Random") {
        const float first = p.BPM_of_first_song.section(' ', 0, 0).toFloat();
        if (s.bpm < first || s.bpm > first + 0.99f) fail(i, "first tempo outside its window");
      }
    } else {
      const float d = p.Maximum_BPM_distance;
      // Ascending allows anchor to anchor+d, Descending anchor-d to anchor, any other order both
      // sides.
      const bool in_window =
          p.BPM_order_of_songs == "Ascending"    ? s.bpm >= anchor && s.bpm <= anchor + d
          : p.BPM_order_of_songs == "Descending" ? s.bpm <= anchor && s.bpm >= anchor - d
                                                 : std::fabs(s.bpm - anchor) <= d;
      if (!in_window) fail(i, "tempo outside the window of the anchor");
      // Both ways: the mark is required within Pitch_reset of the anchor and forbidden outside it.
      if (s.reset != (std::fabs(s.bpm - anchor) <= p.Pitch_reset)) fail(i, "wrong anchor mark");
      // The exclusion holds the songs before, up to the limit, then is emptied for one pick.
      const size_t kept = i % static_cast<size_t>(p.Unique_songs_before_repeating + 1);
      for (size_t back = 1; back <= kept; ++back) {
        if (list[i - back].id == s.id) fail(i, "repeats a recent song");
      }
      const QString rules[4] = {p.Combine_basses, p.Combine_vocals, p.Combine_melodies,
                                p.Combine_beats};
      for (int k = 0; k < 4; ++k) {
        // Only a rule of "No" is checked, and only against the song just before.
        if (rules[k] == "No" && list[i - 1].brk[k] == 1 && s.intro[k] != 0) {
          fail(i, "intro element " + std::to_string(k) + " clashes with the break before");
        }
      }
    }
    // The anchor moves after this song's checks, so each song is judged against the anchor before
    // it.
    if (s.reset) anchor = s.bpm;
    // Every found song is filtered, the first included; only genres match by substring.
    if (!PassesFilter(p.Artists, s.artist, false) || !PassesFilter(p.Years, s.year, false) ||
        !PassesFilter(p.Record_labels, s.label, false) ||
        !PassesFilter(p.Countries, s.country, false) || !PassesFilter(p.Genres, s.genre, true)) {
      fail(i, "filtered out");
    }
  }
  return broken;
}

// Running times and their marks (each file lasting `song_length` seconds), the song count and
// the playlist's time limits.
inline std::vector<std::string> BrokenTimeRules(const std::vector<CheckedSong>& list,
                                                const Preferences& p, double song_length) {
  std::vector<std::string> broken;
  double total = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const CheckedSong& s = list[i];
    // A loop counts when either marker is nonzero: loop 10 to 14 repeated 3 times adds 12 s.
    const float loop =
        s.breakloopstart + s.breakloopend > 0
            ? static_cast<float>(s.breaklooprepeat) * (s.breakloopend - s.breakloopstart)
            : 0.0f;
    const float skip = s.shortened ? s.skipend - s.skipstart : 0.0f;
    float expected;
    // The last song plays from its intro end to the file's end, or to its break end less the skip
    // when shortened. Others play to their break end (the first from 0, the rest from their intro
    // end), plus loop, minus skip: intro end 10, break end 100 and a 12 s loop give 102.
    if (i + 1 == list.size()) {
      expected = s.shortened ? s.breakend - s.introend - skip
                             : static_cast<float>(song_length) - s.introend;
    } else {
      expected = (i == 0 ? s.breakend : s.breakend - s.introend) + loop - skip;
    }
    // Differences up to 0.006 s pass.
    if (std::fabs(expected - s.time) > 0.006f) {
      broken.push_back("song " + std::to_string(i + 1) + ": running time " +
                       std::to_string(s.time) + ", not " + std::to_string(expected));
    }
    // Any other Shorten_songs value accepts both.
    if (p.Shorten_songs == "Never" && s.shortened) broken.push_back("shortened though Never");
    if (p.Shorten_songs == "Always" && !s.shortened)
      broken.push_back("not shortened though Always");
    total += s.time;
  }
  const auto size = static_cast<int64_t>(list.size());
  if (size < p.Minimum_number_of_songs) broken.push_back("fewer songs than the minimum");
  // The maximum is text: "Infinite" means no limit, anything else goes through SongCountLimit.
  if (p.Maximum_number_of_songs != "Infinite" && size > SongCountLimit(p.Maximum_number_of_songs)) {
    broken.push_back("more songs than the maximum");
  }
  // The lists round each running total to whole seconds: up to half a second apart.
  if (total < static_cast<double>(MinimumDurationSeconds(p.Minimum_playback_time)) - 0.5) {
    broken.push_back("shorter than the minimum time");
  }
  if (total > static_cast<double>(MaximumDurationSeconds(p.Maximum_playback_time)) + 0.5) {
    broken.push_back("longer than the maximum time");
  }
  return broken;
}

// Pick failures come first, then time failures; an empty list still runs the time rules, which may
// add count or time failures before "no songs".
inline std::vector<std::string> BrokenPlaylistRules(Database& songs, const Preferences& p,
                                                    const QString& text, double song_length) {
  const std::vector<CheckedSong> list = ReadCheckedSongs(songs, text);
  std::vector<std::string> broken = BrokenPickRules(list, p);
  for (std::string& s : BrokenTimeRules(list, p, song_length)) broken.push_back(std::move(s));
  if (list.empty()) broken.push_back("no songs");
  return broken;
}

}  // namespace tw::testing

#endif  // TUNEWRIGHT_TESTS_SUPPORT_PLAYLIST_RULES_CHECK_H_
