#ifndef TUNEWRIGHT_PLAYLIST_RANDOM_GENERATOR_H_
#define TUNEWRIGHT_PLAYLIST_RANDOM_GENERATOR_H_

#include <chrono>
#include <functional>

#include <QString>
#include <QStringList>

#include "playlist/song_play_time.h"

namespace tw {

class Database;
class RandomSource;
struct Preferences;
struct PlaylistServices;

// Failed attempts are retried from scratch until this much time has passed; an attempt still
// picking songs when it has passed (or, with a shorter budget, when this much has) is given up.
inline constexpr std::chrono::milliseconds kGenerationBudget{750};

// The query of one pick: a random song of the tempo window `low` to `high` that is not among
// the excluded ids, passes the filter clause and meets each combination condition. The window
// bounds are written as bare numbers (up to ten decimals, no trailing zeros). The generator
// picks the same song from its CandidateSet without asking SQLite each time.
QString CandidateQuery(const QStringList& excluded_ids, const QString& filter_clause,
                       const QStringList& combination_conditions, float low, float high);

// The smallest and the largest `bpm` of the song table (0 when it is empty).
float LowestBpm(Database& songs);
float HighestBpm(Database& songs);

// Picks songs at random, one query per pick, each within the tempo window of the moving
// anchor, obeying the filters, the repeat exclusion and the element combination rules, until
// the song count or the maximum time is reached; then checks the minimum count and both time
// limits. Returns the PlaylistText of the first attempt that passes, or the empty text when
// none did within `budget` (a zero budget allows exactly one attempt). The last song's running time
// needs its file's length, which `song_length` measures.
// `now` reads the clock the budget is measured on (a test may step it).
using GenerationClock = std::function<std::chrono::steady_clock::time_point()>;
QString GenerateRandomPlaylist(Database& songs, const Preferences& preferences,
                               RandomSource& random, const SongLengthProbe& song_length,
                               std::chrono::milliseconds budget = kGenerationBudget,
                               const GenerationClock& now = std::chrono::steady_clock::now);

// The same with freshly reloaded preferences.
QString GenerateRandomPlaylist(PlaylistServices& services);

}  // namespace tw

#endif  // TUNEWRIGHT_PLAYLIST_RANDOM_GENERATOR_H_
