// tunewright-cli scan end to end: the folder's new files as the music library lists them, the
// refusals of "Add folder" on standard error with status 1, usage errors with status 2.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>

#include "data/database.h"
#include "support/cli_run.h"
#include "support/print_qstring.h"
#include "support/song_files.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using testing::CliRun;
using testing::RunCli;

TEST(ScanCliTest, PrintsNewRowsAndRefusesFoldersOutsideTheMusicFolder) {
  testing::TempRoot root;
  // init creates the data below the root first, so the scans have a song database to open and
  // fill.
  ASSERT_EQ(RunCli({"init", "--root", root.Path()}, 60000).exit_code, 0);
  const QString music = root.File("music") + "/";
  ASSERT_TRUE(QDir().mkpath(music + "set"));
  ASSERT_TRUE(QDir().mkpath(root.File("elsewhere")));

  struct Case {
    QStringList args;
    int exit_code;
    QString err;
  };
  // These cases run before the preferences name any music folder: a wrong count of folders is a
  // usage error with status 2, while a single folder is refused by "Add folder" itself with status
  // 1, and none of them prints to standard output.
  const Case before[] = {
      {{"scan"}, 2, "give exactly one FOLDER"},
      {{"scan", music, music}, 2, "give exactly one FOLDER"},
      {{"scan", music + "set"}, 1, "Add folder error: No music directory selected in preferences."},
  };
  for (const Case& c : before) {
    const CliRun run = RunCli(c.args + QStringList{"--root", root.Path()}, 60000);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
  }

  // Only from here on does the preferences file name the music folder, so a folder beside it is
  // refused with status 1 and the message quotes that folder.
  root.SetPreference("Directories Windows", "Path_audiofiles", music);
  const CliRun outside = RunCli({"scan", "--root", root.Path(), root.File("elsewhere")}, 60000);
  EXPECT_EQ(outside.exit_code, 1);
  EXPECT_TRUE(outside.err.contains("The choosen folder is not a subfolder of " + music))
      << outside.err.toStdString();

  // A file with an apostrophe in its name, written with a 124 BPM beat, a file the song database
  // will already list, and a mono file.
  ASSERT_TRUE(testing::WriteSongWav(music + "set/it's new.wav", 2, 44100, 10.0, 124.0));
  ASSERT_TRUE(testing::WriteSongWav(music + "set/known.wav"));
  ASSERT_TRUE(testing::WriteSongWav(music + "set/mono.wav", 1));
  {
    Database songs;
    ASSERT_TRUE(songs.Open(root.Paths().SongDatabase()));
    // The row names the file relative to the music folder, which is how the scan finds known.wav
    // in the database.
    ASSERT_TRUE(songs.Execute("INSERT INTO music (filename) VALUES ('set/known.wav')"));
  }
  const CliRun run = RunCli({"scan", "--root", root.Path(), music + "set"}, 120000);
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
  // Exactly two rows and no row for mono.wav: the new file marked "No" with its detected BPM
  // (within 0.5 of 124), its name and its folder, then known.wav marked "Yes".
  ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
  const QStringList first = lines[0].split('\t');
  ASSERT_EQ(first.size(), 4);
  EXPECT_EQ(first[0], "No");
  EXPECT_NEAR(first[1].toDouble(), 124.0, 0.5) << first[1].toStdString();
  EXPECT_EQ(first[2], "it's new.wav");
  EXPECT_EQ(first[3], music + "set/");
  EXPECT_TRUE(lines[1].startsWith("Yes\t")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith("\tknown.wav\t" + music + "set/")) << lines[1].toStdString();
  // The count goes to standard error, so standard output holds only the rows.
  EXPECT_TRUE(run.err.contains("2 files catalogued")) << run.err.toStdString();

  // The music folder itself: everything below it is known by now.
  const CliRun again = RunCli({"scan", "--root", root.Path(), music}, 60000);
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_TRUE(again.out.isEmpty()) << again.out.toStdString();
}

}  // namespace
}  // namespace tw
