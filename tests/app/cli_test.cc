// tunewright-cli's command line and its failures: help on standard output with status 0,
// usage errors that name what was wrong with status 2, and failures of the disk or the
// database that say what happened with status 1 and leave the files as they were.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "app/core/startup.h"
#include "support/cli_run.h"
#include "support/damaged_database.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using testing::CliRun;
using testing::RunCli;

TEST(CliCommandLine, HelpAndUsageErrors) {
  struct Case {
    QStringList args;
    int exit_code;
    // Both are substring checks, and an empty string is contained in any output, so "" checks
    // nothing.
    const char* out;  // in standard output, which is empty for a usage error
    const char* err;  // in standard error
  };
  // Help asked for alongside an unknown option ("init --help --bogus") still fails with status 2,
  // so help never hides a usage error.
  for (const Case& c : {
           Case{{"--help"}, 0, "usage: tunewright-cli COMMAND", ""},
           Case{{"-h"}, 0, "render [--root DIR]", ""},
           Case{{"render", "--help"}, 0, "usage: tunewright-cli render [--root DIR]", ""},
           Case{{"render", "-h"}, 0, "--out <FILE>", ""},
           Case{{"detect-tempo", "--help"}, 0, "tunewright-cli detect-tempo FILE...", ""},
           Case{{"init", "--help", "--bogus"}, 2, "", "'bogus'"},
           Case{{}, 2, "", "usage: tunewright-cli COMMAND"},
           Case{{"--bogus"}, 2, "", "unknown option '--bogus'"},
           Case{{"mix"}, 2, "", "unknown command 'mix'"},
           Case{{"init", "--bogus"}, 2, "", "Unknown option 'bogus'"},
           Case{{"render", "-x", "--random"}, 2, "", "Unknown option 'x'"},
           Case{{"generate", "--root"}, 2, "", "Missing value after '--root'"},
           Case{{"generate", "--seed", "many"}, 2, "", "--seed needs a whole number"},
           Case{{"demo", "--root", "a", "--root", "b"}, 2, "", "--root is given more than once"},
           Case{{"init", "extra"}, 2, "", "unexpected argument 'extra'"},
           Case{{"detect-tempo"}, 2, "", "usage: tunewright-cli detect-tempo FILE..."},
           Case{{"render", "--random"}, 2, "", "--out is missing"},
       }) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun run = RunCli(c.args, 60000);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_TRUE(run.out.contains(c.out)) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
    // Every failing run must leave standard output empty, so scripts that read it see nothing
    // partial.
    if (c.exit_code != 0) {
      EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
  }
}

TEST(CliFailures, InitOnAFullDiskKeepsThePreferencesAndFails) {
  testing::TempRoot root;
  ASSERT_EQ(RunCli({"init", "--root", root.Path()}, 60000).exit_code, 0);
  // The bytes of the preferences file with the path set, compared at the end to show the failed
  // run left them untouched.
  const QByteArray settings =
      root.SetPreference("Directories Windows", "Path_audiofiles", "/home/dj/music/");

  // The third argument, half the preferences file's size, stands for a full disk: init cannot
  // write the file again in full and must fail without replacing it.
  const CliRun run = RunCli({"init", "--root", root.Path()}, 60000, settings.size() / 2);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains(kPreferencesNotSavedText)) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("tunewright.ini")) << run.err.toStdString();
  // Byte-for-byte equality shows a failed save leaves the previous file in place rather than a
  // truncated one.
  EXPECT_EQ(root.Read("assets/data/tunewright.ini"), settings);
}

TEST(CliFailures, ADamagedSongDatabaseIsNamedAsSuch) {
  testing::TempRoot root;
  testing::MakeDamagedSongDatabase(root.Paths());
  root.SetPreference("Directories Windows", "Path_audiofiles", root.File("music"));
  // A playlist file, so that the --playlist render gets past its arguments and reaches the
  // database.
  root.Write("one.mix", "1,2|10.00,10.00\r\n");
  // Each of the three commands needs the song database, so each must report it damaged with status
  // 1.
  for (const QStringList& args :
       {QStringList{"generate", "--seed", "1"},
        QStringList{"render", "--random", "--out", root.File("mix.wav")},
        QStringList{"render", "--playlist", root.File("one.mix"), "--out", root.File("mix.wav")}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    // --root goes after each command's own arguments, which the parser must accept.
    const CliRun run = RunCli(args + QStringList{"--root", root.Path()}, 60000);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.contains("Database tunewright.db1 is damaged and cannot be read."))
        << run.err.toStdString();
  }
}

}  // namespace
}  // namespace tw
