/*
 * Checks when RefreshSongStatistics re-analyses the song table and that it keeps the candidate
 * index, which SQLite then uses for a typical candidate query. A refresh happens when the row
 * count has moved far enough from what was last analysed: 400 to 700 rows is not enough, 400 to
 * 900 is, and 900 back to 400 is. The fixture opens the databases in a temporary root, which it
 * fills with generated songs. Plan shows how SQLite would run one candidate query.
 */
#include "data/song_statistics.h"

#include <gtest/gtest.h>

#include "data/databases.h"
#include "data/song_statements.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

class SongStatisticsTest : public ::testing::Test {
 protected:
  SongStatisticsTest() { EXPECT_TRUE(OpenDatabases(root_.Paths(), dialogs_, dbs_)); }
  ~SongStatisticsTest() override { CloseDatabases(dbs_); }

  Database& songs() { return dbs_.song_database; }

  // Fills `music` inside one transaction. Tempos step by 0.1 from 70.0 and wrap after 1000 rows.
  // introbass alternates 0,1 and breakbass goes 0,0,1,1, so every fourth row matches the plan
  // query's bass filter. For example, i=5 gives bpm 70.5, introbass 1 and breakbass 0.
  void AddSongs(int count) {
    songs().Execute("BEGIN");
    for (int i = 0; i < count; ++i) {
      SongRecord r;
      r.bpm = 70.0f + static_cast<float>(i % 1000) / 10.0f;
      r.introbass = i % 2;
      r.breakbass = (i / 2) % 2;
      ASSERT_TRUE(songs().Execute(SongInsertStatement(r)));
    }
    songs().Execute("COMMIT");
  }

  // How SQLite means to run a candidate query of the generator.
  QString Plan() {
    // Each EXPLAIN QUERY PLAN row carries its human-readable step in column 3, so the plan is
    // those texts joined by line feeds.
    QueryResult rows = songs().Query(
        "EXPLAIN QUERY PLAN SELECT id, bpm, filename, breakstart, breakbeats FROM music WHERE id "
        "NOT IN (3,9) AND introbass=0 AND "
        "breakbass=0 AND bpm BETWEEN 118 AND 122 ORDER BY RANDOM() LIMIT 1");
    QString plan;
    while (rows.NextRow()) plan += rows.ColumnText(3) + "\n";
    return plan;
  }

  // Members are built in declaration order, so root_ and dialogs_ exist before the constructor
  // passes them to OpenDatabases.
  testing::TempRoot root_;
  testing::ScriptedDialogs dialogs_;
  Databases dbs_;
};

TEST_F(SongStatisticsTest, CandidateQueriesWalkTheTempoIndex) {
  EXPECT_FALSE(RefreshSongStatistics(songs()));  // nothing to learn from an empty table
  AddSongs(400);
  ASSERT_TRUE(RefreshSongStatistics(songs()));
  // The bpm range has to be served by the covering index, which also holds the other columns the
  // query reads.
  EXPECT_TRUE(Plan().contains("COVERING INDEX index_candidates (bpm>? AND bpm<?)"))
      << Plan().toStdString();
  EXPECT_FALSE(RefreshSongStatistics(songs()));  // still up to date
  AddSongs(300);
  // 400 analysed rows grown to 700.
  EXPECT_FALSE(RefreshSongStatistics(songs()));  // less than twice the size
  AddSongs(200);
  // 900 rows against 400 analysed is enough to analyse again.
  EXPECT_TRUE(RefreshSongStatistics(songs()));
  ASSERT_TRUE(songs().Execute("DELETE FROM music WHERE id > 400"));
  EXPECT_TRUE(RefreshSongStatistics(songs()));  // less than half
  EXPECT_TRUE(Plan().contains("COVERING INDEX index_candidates")) << Plan().toStdString();
  // A database analysed elsewhere, without the index: it is made, and the statistics with it.
  ASSERT_TRUE(songs().Execute("DROP INDEX index_candidates"));
  EXPECT_TRUE(RefreshSongStatistics(songs()));
  EXPECT_TRUE(Plan().contains("COVERING INDEX index_candidates")) << Plan().toStdString();
}

TEST_F(SongStatisticsTest, ADatabaseThatCannotBeWrittenIsLeftAsItIs) {
  AddSongs(50);
  // query_only makes every write fail.
  ASSERT_TRUE(songs().Execute("PRAGMA query_only=1"));
  // With writes failing, the refresh reports false and adds no sqlite_stat1 row (LookupText then
  // gives an empty text). It also removes no songs and shows no dialog.
  EXPECT_FALSE(RefreshSongStatistics(songs()));
  EXPECT_EQ(songs().LookupText("SELECT stat FROM sqlite_stat1"), "");
  EXPECT_EQ(songs().LookupInteger("SELECT COUNT(id) FROM music"), 50);
  EXPECT_TRUE(dialogs_.shown().empty());
}

}  // namespace
}  // namespace tw
