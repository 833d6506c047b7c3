#ifndef TUNEWRIGHT_DATA_SONG_STATISTICS_H_
#define TUNEWRIGHT_DATA_SONG_STATISTICS_H_

namespace tw {

class Database;

// Makes the generator's covering index of `music` when the database lacks it (it is not one of
// the tables' own indexes: a database made elsewhere gains it at its first generation), and
// gathers the query planner's statistics of `music` (ANALYZE) when there are none, or when
// they describe a table of less than half or more than twice its present size. Without them
// SQLite guesses that an equality on a 0/1 flag column (introbass=0) narrows a query more
// than a tempo range does, and a candidate query of the generator walks half the library
// through the flag's index instead of the few per cent inside the tempo window. True when
// statistics were gathered (always after the index was made).
bool RefreshSongStatistics(Database& songs);

}  // namespace tw

#endif  // TUNEWRIGHT_DATA_SONG_STATISTICS_H_
