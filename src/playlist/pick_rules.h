#ifndef TUNEWRIGHT_PLAYLIST_PICK_RULES_H_
#define TUNEWRIGHT_PLAYLIST_PICK_RULES_H_

#include <cstdint>

#include <QString>
#include <QStringList>

#include "playlist/song_play_time.h"

namespace tw {

class QueryResult;
class RandomSource;
struct Preferences;

// The rules every song of a playlist obeys against the songs before it, whether the random
// generator picks it or the user does in the custom builder: one code for both, so that a
// playlist built by hand passes every check a generated one does.

// The tempos a next song may have.
struct TempoWindow {
  float low = 0;
  float high = 0;
};

// The window of the first song: every tempo of the library (`lowest` to `highest`) when
// `BPM_of_first_song` is "Random", else its number to the number + 0.99.
TempoWindow FirstSongWindow(const Preferences& prefs, float lowest, float highest);

// Whether a song of tempo `bpm` moves the tempo anchor, which stands at `anchor`: it does
// when it lies within `Pitch_reset` of it (and then plays at its own tempo).
bool MovesAnchor(float bpm, float anchor, const Preferences& prefs);

// The window around an anchor, placed by `BPM_order_of_songs` with `Maximum_BPM_distance`
// and kept within the library's tempos.
TempoWindow AnchorWindow(float anchor, const Preferences& prefs, float lowest, float highest);

// Before each pick: the song picked last (`last_id`, empty before the first pick) joins the
// ids kept apart from the pick, unless they already number `Unique_songs_before_repeating`;
// then they are emptied for one pick.
void ExcludeLastPick(QStringList& excluded, const QString& last_id, const Preferences& prefs);

// The conditions on the next song's intro that keep it from clashing with the break of the
// song before, whose flags `breakbass`, `breakvocal`, `breakmelody` and `breakbeats` are the
// four columns of `row` from `first` on.
QStringList CombinationConditions(const Preferences& prefs, const QueryResult& row, int first);

// The conditions of a candidate song: not excluded, passing the filter clause, meeting each
// combination condition, within the tempo window (bounds as bare numbers), joined by " AND ".
QString CandidateConditions(const QStringList& excluded_ids, const QString& filter_clause,
                            const QStringList& combination_conditions, const TempoWindow& window);

// A fresh decision whether a song is played shortened, by `Shorten_songs`.
bool ShortenSong(const Preferences& prefs, RandomSource& random);

// The markers of a song that its running time needs, in seconds.
struct SongTimes {
  float introend = 0;
  float breakstart = 0;
  float breakend = 0;
  float breakloopstart = 0;
  float breakloopend = 0;
  int64_t breaklooprepeat = 0;
  float skipstart = 0;
  float skipend = 0;
};

// The query of one song's markers by id (a decimal row id): its columns are those
// ReadSongTimes reads from column 2 on, after `id` and `filename`.
QString SongTimesQuery(const QString& id);

// Reads the markers from a row whose columns from `introprefix` on follow the order of
// SongTimesQuery's, `introprefix` being column `first`.
SongTimes ReadSongTimes(const QueryResult& row, int first);

// The running time of a song at `position`, shortened or not. A shortened last song counts up
// to its break end; an unshortened one to the end of its file at `path`.
float RunningTime(SongPosition position, const SongTimes& times, bool shortened,
                  const QString& path, const SongLengthProbe& song_length);

}  // namespace tw

#endif  // TUNEWRIGHT_PLAYLIST_PICK_RULES_H_
