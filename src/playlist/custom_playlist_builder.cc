/*
 * Builds a custom playlist one song at a time and offers, for the next song, the candidates that
 * the random generator's pick rules would allow. The chosen songs are kept as Chosen records.
 * After each change they are written out as PlaylistText and parsed back into shown_, so the shown
 * rows carry the tempos and running times the loaded playlist will have. Window, Excluded and
 * PicklistQuery rebuild their results from the chosen songs and the preferences copied at
 * construction. Add works on a copy, so a refused song leaves both lists untouched.
 */
#include "playlist/custom_playlist_builder.h"

#include <utility>

#include "data/database.h"
#include "data/search_clause.h"
#include "data/sql_text.h"
#include "playlist/filter_clause.h"
#include "playlist/load_playlist.h"
#include "playlist/playlist_files.h"
#include "playlist/playlist_parser.h"
#include "playlist/playlist_services.h"
#include "playlist/random_generator.h"

namespace tw {
namespace {

constexpr const char* kInfinite = "Infinite";

// Picklist reads the columns by position: id is 0, bpm is 1, and artist, title and filename are 2
// to 4. The candidate conditions are appended after WHERE.
constexpr const char* kSelectPicklist = "SELECT id, bpm, artist, title, filename FROM music WHERE ";

}  // namespace

QStringList PicklistOrders() { return {"Order...", "BPM", "Artist", "Year", "Label", "Country"}; }

QString PicklistOrder(const QString& order_text) {
  if (order_text == "Country") return "country, artist, title";
  if (order_text == "Year") return "year, artist, title";
  if (order_text == "Label") return "label, catno, artist, title";
  if (order_text == "BPM") return "bpm, artist, title";
  return "artist, title";
}

QString CustomPlaylistRefusal(Database& songs) {
  if (songs.LookupInteger("SELECT COUNT(id) FROM music") != 0) return {};
  // A failed query reads as no rows: a damaged file must not pass for an empty library.
  if (const QString damage = songs.DamageReport(); !damage.isEmpty()) return damage;
  return "A custom playlist cannot be created because the database is empty.First add some "
         "songs to the database and try again.";
}

// The library's tempo range and the filter clause are computed once, here. Songs added to the
// library later do not widen the windows of this builder.
CustomPlaylistBuilder::CustomPlaylistBuilder(Database& songs, const Preferences& prefs,
                                             RandomSource& random, SongLengthProbe song_length)
    : songs_(songs),
      prefs_(prefs),
      random_(random),
      song_length_(std::move(song_length)),
      lowest_(LowestBpm(songs)),
      highest_(HighestBpm(songs)),
      filter_(BuildFilterClause(prefs)) {}

TempoWindow CustomPlaylistBuilder::Window() const {
  if (chosen_.empty()) return FirstSongWindow(prefs_, lowest_, highest_);
  // Every song plays at the tempo of the anchor, the last song that moved it; placing the
  // window there (rather than keeping the one of a song since removed) is the generator's
  // window after the same songs.
  return AnchorWindow(shown_.entries.back().playbackbpm, prefs_, lowest_, highest_);
}

// Replays ExcludeLastPick as the generator would over the same picks: one call before each chosen
// song with the song before it, then one call for the next pick. With
// Unique_songs_before_repeating 2 and songs A, B, C, the list is [] before A, [A] before B and [A,
// B] before C. It is then full, so it is emptied, and the next pick may repeat any of them.
QStringList CustomPlaylistBuilder::Excluded() const {
  QStringList excluded;
  QString last;
  for (const Chosen& song : chosen_) {
    ExcludeLastPick(excluded, last, prefs_);
    last = song.id;
  }
  ExcludeLastPick(excluded, last, prefs_);
  return excluded;
}

QString CustomPlaylistBuilder::PicklistQuery(const QString& search_text,
                                             const QString& order_text) const {
  QStringList combination;
  // Before the first song there is no break to clash with, so no combination conditions apply. An
  // id with no row yields none either.
  if (!chosen_.empty()) {
    // Add has already checked that the chosen ids are decimal, so they can be spliced into the
    // statement as they are.
    QueryResult row =
        songs_.Query("SELECT breakbass, breakvocal, breakmelody, breakbeats FROM music WHERE id='" +
                     chosen_.back().id + "' LIMIT 1");
    if (row.NextRow()) combination = CombinationConditions(prefs_, row, 0);
  }
  QString sql = kSelectPicklist + CandidateConditions(Excluded(), filter_, combination, Window());
  const QString search = SearchCondition(search_text, SongSearchColumns());
  if (!search.isEmpty()) sql += " AND " + search;
  return sql + " ORDER BY " + PicklistOrder(order_text);
}

std::vector<PicklistRow> CustomPlaylistBuilder::Picklist(const QString& search_text,
                                                         const QString& order_text) const {
  std::vector<PicklistRow> rows;
  QueryResult row = songs_.Query(PicklistQuery(search_text, order_text));
  while (row.NextRow()) {
    rows.push_back({TempoText(row.ColumnFloat(1)),
                    SongText(row.ColumnText(2), row.ColumnText(3), row.ColumnText(4)),
                    row.ColumnText(0)});
  }
  return rows;
}

void CustomPlaylistBuilder::Time(Chosen& song, SongPosition position) {
  song.shortened = ShortenSong(prefs_, random_);
  song.time = RunningTime(position, song.times, song.shortened, song.path, song_length_);
}

bool CustomPlaylistBuilder::Add(const QString& id, QString* refusal) {
  const int64_t song_limit = SongCountLimit(prefs_.Maximum_number_of_songs);
  if (prefs_.Maximum_number_of_songs != kInfinite && size() >= song_limit) {
    if (refusal) {
      *refusal = "According to the preferences, the custom playlist may not contain more than " +
                 QString::number(song_limit) + " songs";
    }
    return false;
  }
  // Only a row id goes into the statements.
  if (!IsDecimalId(id)) return false;
  QueryResult row = songs_.Query(SongTimesQuery(id));
  if (!row.NextRow()) return false;
  Chosen song;
  song.id = id;
  song.times = ReadSongTimes(row, 2);
  song.path = NativePath(prefs_.Path_audiofiles + row.ColumnText(1));
  QueryResult tempo = songs_.Query("SELECT bpm FROM music WHERE id='" + id + "' LIMIT 1");
  tempo.NextRow();
  song.bpm = tempo.ColumnFloat(0);
  // The first song always resets. A later song resets when its tempo lies within Pitch_reset of
  // the previous song's playback tempo. With the previous song at 128 and Pitch_reset 2, a 129.5
  // song resets and a 131 song does not.
  song.reset = chosen_.empty() || MovesAnchor(song.bpm, shown_.entries.back().playbackbpm, prefs_);
  Time(song, kLastSong);

  // The former last song no longer ends the playlist, so it is timed again as a first song (when
  // it is the only one) or as a middle song. Time draws a fresh shortening decision for it.
  // Nothing is committed until the parse and duration checks pass.
  std::vector<Chosen> songs = chosen_;
  if (!songs.empty()) Time(songs.back(), songs.size() == 1 ? kFirstSong : kMiddleSong);
  songs.push_back(std::move(song));
  Playlist parsed;
  // A parse that drops any song refuses the add without a message. This keeps chosen_ and shown_
  // aligned entry for entry.
  if (!ParsePlaylistText(songs_, TextOf(songs), parsed) || parsed.size() != ssize(songs)) {
    return false;
  }
  if (prefs_.Maximum_playback_time != kInfinite &&
      PlaylistDuration(parsed) >
          static_cast<double>(MaximumDurationSeconds(prefs_.Maximum_playback_time))) {
    if (refusal) {
      *refusal =
          "The song that you want to add exceeds the maximum duration of the playlist. According "
          "to the preferences, the custom playlist may not last longer than " +
          prefs_.Maximum_playback_time;
    }
    return false;
  }
  chosen_ = std::move(songs);
  shown_ = std::move(parsed);
  return true;
}

void CustomPlaylistBuilder::RemoveLast() {
  if (chosen_.empty()) return;
  chosen_.pop_back();
  // The song before it ends the playlist again, so it runs as a last song does.
  if (!chosen_.empty()) Time(chosen_.back(), kLastSong);
  if (chosen_.empty() || !ParsePlaylistText(songs_, TextOf(chosen_), shown_)) shown_ = Playlist();
}

QString CustomPlaylistBuilder::ApplyRefusal() const {
  if (size() < prefs_.Minimum_number_of_songs) {
    return "According to the preferences, the tracklist must have at least " +
           QString::number(prefs_.Minimum_number_of_songs) + " songs";
  }
  if (PlaylistDuration(shown_) <
      static_cast<double>(MinimumDurationSeconds(prefs_.Minimum_playback_time))) {
    return "According to the preferences, the custom playlist duration must be at least " +
           prefs_.Minimum_playback_time;
  }
  return {};
}

// Example: song 12 resetting at 185.5 s and song 40 shortened at 201 s give "12" with
// kTempoResetMark appended, then ",40|185.50,201.00" with kShortenedMark appended. The ids come
// before the bar and the two-decimal times after it, in the same order.
QString CustomPlaylistBuilder::TextOf(const std::vector<Chosen>& songs) {
  QStringList ids;
  QStringList times;
  for (const Chosen& song : songs) {
    ids << song.id + (song.reset ? QString(kTempoResetMark) : QString());
    times << QString::number(song.time, 'f', 2) +
                 (song.shortened ? QString(kShortenedMark) : QString());
  }
  return ids.join(',') + '|' + times.join(',');
}

QString CustomPlaylistBuilder::Text() const { return TextOf(chosen_); }

bool ApplyCustomPlaylist(PlaylistServices& services, const CustomPlaylistBuilder& builder) {
  if (const QString refusal = builder.ApplyRefusal(); !refusal.isEmpty()) {
    services.dialogs.Message(kCustomPlaylistErrorTitle, refusal, DialogIcon::kError);
    return false;
  }
  const QString text = builder.Text();
  // With restore false, LoadPlaylist reloads the preferences and cues row 0. The session is stored
  // only after a load that succeeded, so a failed load leaves the stored session as it was.
  if (!LoadPlaylist(services, text, false)) return false;
  StoreSessionPlaylist(services.paths, text);
  return true;
}

}  // namespace tw
