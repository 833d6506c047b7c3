// tunewright-cli validate end to end: the demo library's records validate; hand-broken records
// print their error lines by id, in the validation's order, and nothing is written.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "data/databases.h"
#include "data/song_statements.h"
#include "library/core/demo_song.h"
#include "support/cli_run.h"
#include "support/print_qstring.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using testing::CliRun;

// The demo library's twelve records (without their audio, which validation never reads),
// stored as `tunewright-cli demo` stores them.
class ValidateCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Databases databases;
    testing::ScriptedDialogs dialogs;
    ASSERT_TRUE(OpenDatabases(root_.Paths(), dialogs, databases));
    for (const demo::DemoSong& song : demo::DemoSongs()) {
      const QString file = song.artist + " - " + song.title + ".wav";
      ASSERT_TRUE(databases.song_database.Execute(
          SongInsertStatement(demo::DemoRecord(song, file, QString()))));
    }
    CloseDatabases(databases);
  }

  CliRun Validate(const QStringList& args) {
    return testing::RunCli(QStringList{"validate", "--root", root_.Path()} + args, 60000);
  }
  void Execute(const QString& sql) {
    Database songs;
    ASSERT_TRUE(songs.Open(root_.Paths().SongDatabase()));
    ASSERT_TRUE(songs.Execute(sql));
  }

  testing::TempRoot root_;
};

TEST_F(ValidateCliTest, DemoLibraryIsValidAndBrokenRecordsAreListed) {
  const CliRun clean = Validate({});
  EXPECT_EQ(clean.exit_code, 0) << clean.err.toStdString();
  EXPECT_EQ(clean.out, "");

  // Song 2 loses its intro begin and gets a skip region inside its intro, which validation
  // moves behind the intro end (silently, and without writing it) before rule 19 speaks.
  Execute("UPDATE music SET introstart='00:00.0000' WHERE id='2'");
  Execute("UPDATE music SET skipstart='00:00.5000', skipend='00:00.7000' WHERE id='5'");
  Execute(
      "UPDATE music SET breakbeatlist=breakbeatlist || '00:00.100' || char(13) "
      "WHERE id='7'");
  const QByteArray stored = root_.Read("assets/data/tunewright.db1");

  const CliRun all = Validate({});
  EXPECT_EQ(all.exit_code, 1);
  EXPECT_EQ(all.out,
            "2\t- Intro begin marker not set\n"
            "5\t- Skip end marker must be placed after skip start marker\n"
            "7\t- Break beats must be set between break markers\n");
  EXPECT_EQ(root_.Read("assets/data/tunewright.db1"), stored);

  const CliRun some = Validate({"7", "1", "2"});
  EXPECT_EQ(some.exit_code, 1);
  EXPECT_EQ(some.out,
            "7\t- Break beats must be set between break markers\n"
            "2\t- Intro begin marker not set\n");
  const CliRun valid = Validate({"1", "12"});
  EXPECT_EQ(valid.exit_code, 0);
  EXPECT_EQ(valid.out, "");

  const CliRun missing = Validate({"1", "999"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(missing.err.contains("999")) << missing.err.toStdString();
}

TEST(ValidateCliUsageTest, UsageErrorsAndHelp) {
  for (const QStringList& args :
       {QStringList{"x1"}, QStringList{"1", "-3"}, QStringList{"--bogus"}, QStringList{"--root"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const CliRun run = testing::RunCli(QStringList{"validate"} + args, 60000);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.isEmpty());
  }
  const CliRun help = testing::RunCli({"validate", "--help"}, 60000);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.contains("--root")) << help.out.toStdString();

  testing::TempRoot empty(testing::TempRoot::kEmpty);
  const CliRun no_library = testing::RunCli({"validate", "--root", empty.Path()}, 60000);
  EXPECT_EQ(no_library.exit_code, 1);
  EXPECT_FALSE(no_library.err.isEmpty());
}

}  // namespace
}  // namespace tw
