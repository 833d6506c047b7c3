#include "playlist/random_generator.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QStringList>

#include "data/database.h"
#include "data/marker_text.h"
#include "data/preferences.h"
#include "data/song_statistics.h"
#include "data/sql_text.h"
#include "playlist/candidate_set.h"
#include "playlist/filter_clause.h"
#include "playlist/pick_rules.h"
#include "playlist/playlist_files.h"
#include "playlist/playlist_parser.h"
#include "playlist/playlist_services.h"
#include "playlist/random_source.h"

namespace tw {
namespace {

constexpr const char* kSelectCandidate =
    "SELECT id, bpm, filename, introprefix, introstart, introend, introloopstart, introloopend, "
    "introlooprepeat, breakstart, breakend, breakloopstart, breakloopend, breaklooprepeat, "
    "breakcontinue, skipstart, skipend, breakbass, breakvocal, breakmelody, breakbeats FROM "
    "music WHERE ";

float Lookup(Database& songs, const char* sql) {
  QueryResult row = songs.Query(sql);
  row.NextRow();
  return row.ColumnFloat(0);
}

// Everything one run reads once.
struct RunLimits {
  int64_t song_limit = 0;
  float minimum_time = 0;
  float maximum_time = 0;
  float lowest = 0;
  float highest = 0;
  CandidateSet candidates;  // the songs that pass the filters
};

class Attempt {
 public:
  Attempt(Database& songs, const Preferences& prefs, const RunLimits& limits, RandomSource& random,
          const SongLengthProbe& song_length)
      : songs_(songs), prefs_(prefs), limits_(limits), random_(random), song_length_(song_length) {}

  // One attempt from an empty playlist; the PlaylistText when it passes, else empty. An
  // attempt still picking at `deadline` is given up: a large library with limits that allow
  // hundreds of picks would otherwise hold the caller for as long as it takes.
  QString Run(const GenerationClock& now, std::chrono::steady_clock::time_point deadline) {
    StartWindow();
    while (PickOne()) {
      if (now() >= deadline) return {};
    }
    return Finish();
  }

 private:
  bool Shorten() { return ShortenSong(prefs_, random_); }

  void StartWindow() {
    const TempoWindow window = FirstSongWindow(prefs_, limits_.lowest, limits_.highest);
    low_ = window.low;
    high_ = window.high;
  }

  // One pick; false when the pick loop ends.
  bool PickOne() {
    ExcludeLastPick(excluded_, last_id_, prefs_);
    // Nothing past the song limit is fetched; checking before the query saves its cost.
    if (fetched_ >= limits_.song_limit) return false;
    const int64_t picked = limits_.candidates.Pick(low_, high_, excluded_, absent_, random_);
    if (picked < 0) return false;
    QueryResult row = songs_.Query(kSelectCandidate + ("id=" + QString::number(picked)));
    if (!row.NextRow()) return false;
    const QString id = row.ColumnText(0);
    if (!IsDecimalId(id)) return false;  // only row ids ever go back into a statement

    ++fetched_;
    last_id_ = id;
    const SongTimes t = ReadSongTimes(row, 3);
    absent_ = 0;
    if (prefs_.Combine_basses == "No" && row.ColumnInteger(17) == 1) absent_ |= kIntroBass;
    if (prefs_.Combine_vocals == "No" && row.ColumnInteger(18) == 1) absent_ |= kIntroVocal;
    if (prefs_.Combine_melodies == "No" && row.ColumnInteger(19) == 1) absent_ |= kIntroMelody;
    if (prefs_.Combine_beats == "No" && row.ColumnInteger(20) == 1) absent_ |= kIntroBeats;

    const bool shortened = Shorten();
    const float time = RunningTime(fetched_ == 1 ? kFirstSong : kMiddleSong, t, shortened,
                                   QString(), song_length_);
    if (!(total_ + time < limits_.maximum_time)) return false;

    total_ += time;
    ids_ << id;
    times_ << QString::number(time, 'f', 2) + (shortened ? QString(kShortenedMark) : QString());

    const float bpm = row.ColumnFloat(1);
    if (fetched_ == 1 || MovesAnchor(bpm, anchor_, prefs_)) {
      anchor_ = bpm;
      const TempoWindow window = AnchorWindow(anchor_, prefs_, limits_.lowest, limits_.highest);
      low_ = window.low;
      high_ = window.high;
      ids_.last() += kTempoResetMark;
    }
    return true;
  }

  QString Finish() {
    // An attempt that found no song has no playlist to offer, whatever the minimum count.
    if (ids_.isEmpty()) return {};
    QString last_id = ids_.last();
    if (last_id.endsWith(kTempoResetMark)) last_id.chop(1);
    QueryResult row = songs_.Query(SongTimesQuery(last_id));
    if (!row.NextRow()) return {};
    const SongTimes t = ReadSongTimes(row, 2);
    total_ -= ParseTimeEntry(times_.last()).seconds;

    const bool shortened = Shorten();
    const float time =
        RunningTime(kLastSong, t, shortened, NativePath(prefs_.Path_audiofiles + row.ColumnText(1)),
                    song_length_);
    total_ += time;

    if (ids_.size() < prefs_.Minimum_number_of_songs || total_ < limits_.minimum_time ||
        total_ > limits_.maximum_time) {
      return {};
    }
    times_.last() =
        QString::number(time, 'f', 2) + (shortened ? QString(kShortenedMark) : QString());
    return ids_.join(',') + '|' + times_.join(',');
  }

  Database& songs_;
  const Preferences& prefs_;
  const RunLimits& limits_;
  RandomSource& random_;
  const SongLengthProbe& song_length_;

  QStringList ids_;
  QStringList times_;
  int64_t fetched_ = 0;
  float total_ = 0;
  QString last_id_;
  QStringList excluded_;
  uint8_t absent_ = 0;  // intro elements the next pick must not have
  float low_ = 0;
  float high_ = 0;
  float anchor_ = 0;
};

}  // namespace

QString CandidateQuery(const QStringList& excluded_ids, const QString& filter_clause,
                       const QStringList& combination_conditions, float low, float high) {
  return kSelectCandidate +
         CandidateConditions(excluded_ids, filter_clause, combination_conditions, {low, high}) +
         " ORDER BY RANDOM() LIMIT 1";
}

float LowestBpm(Database& songs) {
  return Lookup(songs, "SELECT bpm FROM music ORDER BY bpm ASC LIMIT 1");
}

float HighestBpm(Database& songs) {
  return Lookup(songs, "SELECT bpm FROM music ORDER BY bpm DESC LIMIT 1");
}

QString GenerateRandomPlaylist(Database& songs, const Preferences& preferences,
                               RandomSource& random, const SongLengthProbe& song_length,
                               std::chrono::milliseconds budget, const GenerationClock& now) {
  // Before the clock starts, which is not the generator's time: the candidate index is made
  // once (about 0.4 s for 100,000 songs), and a library that grew a lot is analysed again
  // (about 0.1 s). A database that cannot be written just keeps what it has: the queries are
  // then slower, never wrong.
  RefreshSongStatistics(songs);
  const auto start = now();
  RunLimits limits;
  limits.song_limit = SongCountLimit(preferences.Maximum_number_of_songs);
  limits.minimum_time =
      static_cast<float>(MinimumDurationSeconds(preferences.Minimum_playback_time));
  limits.maximum_time =
      static_cast<float>(MaximumDurationSeconds(preferences.Maximum_playback_time));
  limits.lowest = LowestBpm(songs);
  limits.highest = HighestBpm(songs);
  // Folding the filter columns once for the library costs less than once per pick for the
  // rows of its tempo window.
  limits.candidates.Load(songs, BuildFilterClause(preferences));

  // A zero budget still lets its one attempt run, but no attempt outlasts the usual budget.
  const auto deadline =
      start + std::max<std::chrono::steady_clock::duration>(budget, kGenerationBudget);
  for (;;) {
    const QString text =
        Attempt(songs, preferences, limits, random, song_length).Run(now, deadline);
    if (!text.isEmpty()) return text;
    // Compared at the clock's full precision: a zero budget means exactly one attempt, where
    // whole milliseconds would let a fast attempt be followed by more.
    if (now() - start >= budget) return {};
  }
}

QString GenerateRandomPlaylist(PlaylistServices& services) {
  LoadPreferences(services.paths, services.catalogue, services.preferences);
  return GenerateRandomPlaylist(services.songs, services.preferences, services.random,
                                services.song_length, services.generation_budget);
}

}  // namespace tw
