// Faults of the disk and of the database file: a preferences file that cannot be written whole
// stays as it was, and a damaged song database says so instead of reading as empty.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "data/databases.h"
#include "data/preferences.h"
#include "support/damaged_database.h"
#include "support/file_size_limit.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using testing::FileSizeLimit;
using testing::TempRoot;

QStringList DataFiles(const TempRoot& root) {
  return QDir(root.File("assets/data")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(PreferencesFile, AFullDiskLeavesTheOldFileAndSaysSo) {
  TempRoot root;
  const DataPaths paths = root.Paths();
  {
    // Creating the file on a full disk: no file, not even an empty one.
    FileSizeLimit full_disk(0);
    QString error;
    EXPECT_FALSE(OpenPreferencesFile(paths, &error).has_value());
    EXPECT_TRUE(error.contains("tunewright.ini")) << error.toStdString();
  }
  EXPECT_TRUE(DataFiles(root).isEmpty());

  const QByteArray old = root.SetPreference("Session", "IDs", "1,2,3|10.00,20.00,30.00");

  // Rewriting it: every setting written before the disk filled up is still there, a
  // partial new file stays behind neither under its name nor beside it.
  for (const uint64_t room : {uint64_t{0}, uint64_t(old.size() / 2), uint64_t(old.size())}) {
    SCOPED_TRACE(room);
    auto rewrite = OpenPreferencesFile(paths);
    ASSERT_TRUE(rewrite.has_value());
    rewrite->SelectGroup("Directories Windows");
    rewrite->WriteText("Path_audiofiles", "/music/");
    QString error;
    {
      FileSizeLimit full_disk(room);
      EXPECT_FALSE(rewrite->Close(&error));
    }
    EXPECT_TRUE(error.contains("tunewright.ini")) << error.toStdString();
    EXPECT_EQ(root.Read("assets/data/tunewright.ini"), old);
    EXPECT_EQ(DataFiles(root), QStringList{"tunewright.ini"});
  }
}

TEST(SongDatabase, ADamagedFileSaysSoInsteadOfReadingAsEmpty) {
  TempRoot root;
  testing::MakeDamagedSongDatabase(root.Paths());
  Databases databases;
  testing::ScriptedDialogs dialogs;
  ASSERT_TRUE(OpenDatabases(root.Paths(), dialogs, databases));
  Database& songs = databases.song_database;
  EXPECT_TRUE(songs.DamageReport().isEmpty());
  QueryResult rows = songs.Query("SELECT artist, title FROM music ORDER BY title");
  while (rows.NextRow()) {
  }
  EXPECT_EQ(songs.DamageReport(), "Database tunewright.db1 is damaged and cannot be read.");
  // A healthy connection reports nothing, whatever its statements do.
  Database& files = databases.file_catalogue;
  QString error;
  EXPECT_FALSE(files.Execute("INSERT INTO nowhere VALUES (1)", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(files.DamageReport().isEmpty());
  CloseDatabases(databases);
}

}  // namespace
}  // namespace tw
