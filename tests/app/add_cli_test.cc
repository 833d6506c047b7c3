// tunewright-cli add end to end: songs added with the suggested markers pass validate; files
// outside the music folder or less sure than --min-confidence are named and skipped.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include "data/database.h"
#include "support/cli_run.h"
#include "support/synthetic_song.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using testing::CliRun;
using testing::RunCli;

TEST(AddCliTest, AddsSongsThatValidateAndSkipsTheOthersByName) {
  testing::TempRoot root;
  ASSERT_EQ(RunCli({"init", "--root", root.Path()}, 60000).exit_code, 0);
  ASSERT_TRUE(QDir(root.Path()).mkpath("music"));
  root.SetPreference("Directories Windows", "Path_audiofiles", root.File("music") + "/");
  std::string song;
  ASSERT_TRUE(test::WriteSyntheticSong(test::SynthesizeSong(test::ShortSongPlan(138.5, 9)),
                                       root.File("music/song").toStdString(), "wav", &song));
  std::string outside;
  ASSERT_TRUE(test::WriteSyntheticSong(test::SynthesizeSong(test::ShortSongPlan(128.0, 3)),
                                       root.File("outside").toStdString(), "wav", &outside));

  const CliRun run = RunCli(
      {"add", "--root", root.Path(), QString::fromStdString(song), QString::fromStdString(outside)},
      120000);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.out.contains("song.wav")) << run.out.toStdString();
  EXPECT_TRUE(run.err.contains("outside.wav")) << run.err.toStdString();
  EXPECT_EQ(RunCli({"validate", "--root", root.Path()}, 60000).exit_code, 0);
  {
    Database songs;
    ASSERT_TRUE(songs.Open(root.Paths().SongDatabase()));
    QueryResult row = songs.Query(
        "SELECT filename, bpm, introstart, breakstart, introbeats FROM music WHERE filename = "
        "'song.wav'");
    ASSERT_TRUE(row.NextRow());
    EXPECT_NEAR(row.ColumnText(1).toDouble(), 138.5, 0.05);
    EXPECT_EQ(row.ColumnText(2), "00:00.0010");  // the first beat, on the first sample
    EXPECT_EQ(row.ColumnText(4), "1");
  }

  // Already in the library now, and a bar no suggestion reaches.
  const CliRun again = RunCli(
      {"add", "--root", root.Path(), "--min-confidence", "1.5", QString::fromStdString(song)},
      60000);
  EXPECT_EQ(again.exit_code, 2);
  const CliRun twice = RunCli({"add", "--root", root.Path(), QString::fromStdString(song)}, 60000);
  EXPECT_EQ(twice.exit_code, 1);
  EXPECT_TRUE(twice.err.contains("song.wav")) << twice.err.toStdString();
}

}  // namespace
}  // namespace tw
