// tunewright-cli render and demo end to end: the mix file in either format with its song list
// beside it, and exit status 1 with a message for every file that cannot be read or written.
#include <signal.h>
#include <sys/inotify.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "data/databases.h"
#include "data/ini_file.h"
#include "data/preferences.h"
#include "data/song_statements.h"
#include "engine/decode_fixtures.h"
#include "support/cli_run.h"
#include "support/directory_watch.h"
#include "support/little_endian.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using testing::CliRun;

CliRun Cli(const QStringList& args) { return testing::RunCli(args); }

using testing::ReadLe;

// Two songs of 30 s at 120 BPM below music/ (named relative to the root), with intros and
// breaks of 8 s, and a playlist file that plays both: the first up to its break end (21 s), the
// second from its intro end (9 s) to its end, 42 s in all.
class RenderCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Databases databases;
    testing::ScriptedDialogs dialogs;
    ASSERT_TRUE(OpenDatabases(paths_, dialogs, databases));
    root_.Write("music/.keep", "");
    for (int i = 0; i < 2; ++i) {
      SongRecord r;
      r.artist = "Artist";
      r.title = "Song " + QString::number(i + 1);
      r.bpm = 120.0f;
      r.filename = r.title + ".wav";
      r.introstart = 1;
      r.introend = 9;
      r.breakstart = 13;
      r.breakend = 21;
      ASSERT_TRUE(databases.song_database.Execute(SongInsertStatement(r)));
      ASSERT_TRUE(test::WriteWav(root_.File("music/" + r.filename).toStdString(),
                                 std::vector<int16_t>(30 * test::kRate, 1000), 1));
    }
    CloseDatabases(databases);
    auto writer = OpenPreferencesFile(paths_);
    ASSERT_TRUE(writer.has_value());
    writer->SelectGroup("Directories Windows");
    writer->WriteText("Path_audiofiles", "music/");
    ASSERT_TRUE(writer->Close());
    root_.Write("two.mix", "1,2|21.00,21.00\r\n");
  }

  CliRun Render(const QStringList& args) {
    return Cli(QStringList{"render", "--root", root_.Path()} + args);
  }

  testing::TempRoot root_;
  DataPaths paths_{root_.Path()};
};

TEST_F(RenderCliTest, WritesAWavOrAnMp3WithItsSongList) {
  const QString wav = root_.File("out/mix.wav");
  QDir().mkpath(root_.File("out"));
  const CliRun run = Render({"--playlist", root_.File("two.mix"), "--out", wav});
  ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
  const QByteArray bytes = root_.Read("out/mix.wav");
  ASSERT_GE(bytes.size(), 44);
  EXPECT_TRUE(bytes.startsWith("RIFF"));
  EXPECT_EQ(bytes.mid(8, 4), "WAVE");
  const qsizetype fmt = bytes.indexOf("fmt ");
  ASSERT_GT(fmt, 0);
  EXPECT_EQ(ReadLe(bytes, fmt + 8, 2), 1u);       // PCM
  EXPECT_EQ(ReadLe(bytes, fmt + 10, 2), 2u);      // stereo
  EXPECT_EQ(ReadLe(bytes, fmt + 12, 4), 44100u);  // frames per second
  EXPECT_EQ(ReadLe(bytes, fmt + 22, 2), 16u);     // bits
  const qsizetype data = bytes.indexOf("data", fmt);
  ASSERT_GT(data, 0);
  EXPECT_EQ(ReadLe(bytes, data + 4, 4), static_cast<uint32_t>(bytes.size() - data - 8));
  EXPECT_NEAR(ReadLe(bytes, data + 4, 4) / 4.0 / 44100, 42.0, 0.1);
  EXPECT_EQ(root_.Read("out/mix.txt"), "001. ARTIST - SONG 1\r\n002. ARTIST - SONG 2\r\n");

  const CliRun mp3 = Render({"--playlist", root_.File("two.mix"), "--out", root_.File("mix.mp3")});
  ASSERT_EQ(mp3.exit_code, 0) << mp3.err.toStdString();
  const QByteArray head = root_.Read("mix.mp3").left(4096);
  // A LAME info frame opens the file, so players know its exact length.
  EXPECT_TRUE(head.contains("Info") || head.contains("Xing"));
  EXPECT_TRUE(QFile::exists(root_.File("mix.txt")));
}

TEST_F(RenderCliTest, FilesThatCannotBeReadOrWrittenExitWithOne) {
  struct Case {
    const char* name;
    QStringList args;
    const char* message;
  };
  root_.Write("unknown.mix", "77,78|10.00,10.00\n");
  const QString mix = root_.File("two.mix");
  for (const Case& c : {
           Case{"unwritable output",
                {"--playlist", mix, "--out", root_.File("no/such/m.wav")},
                "no/such/m"},
           Case{"missing playlist",
                {"--playlist", root_.File("missing.mix"), "--out", root_.File("m.wav")},
                "missing.mix"},
           Case{"playlist of unknown songs",
                {"--playlist", root_.File("unknown.mix"), "--out", root_.File("m.wav")},
                "no song of the library"},
           Case{"other format", {"--playlist", mix, "--out", root_.File("m.ogg")}, ".mp3 or .wav"},
           Case{"output over a song of the playlist",
                {"--playlist", mix, "--out", root_.File("music/Song 2.wav")},
                "it is a song of the playlist"},
       }) {
    SCOPED_TRACE(c.name);
    const CliRun run = Render(c.args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(root_.File("m.wav")));
  EXPECT_EQ(root_.Read("music/Song 2.wav").size(), 44 + 30 * 44100 * 2);
  // Wrong arguments are usage errors (status 2), as for every command; a seed only goes with
  // a random playlist.
  const CliRun seeded = Render({"--playlist", mix, "--seed", "3", "--out", root_.File("m.wav")});
  EXPECT_EQ(seeded.exit_code, 2);
  EXPECT_TRUE(seeded.err.contains("--seed")) << seeded.err.toStdString();
  EXPECT_EQ(Render({"--playlist", mix}).exit_code, 2);
}

// A song the mix cannot play where it needs it ends the render with status 1 and the song's
// name, instead of a file that grows without end or a mix that stops short without a word.
TEST_F(RenderCliTest, ASongThatEndsBeforeItsMarkersExitsWithOne) {
  struct Case {
    const char* name;
    const char* song;
    double seconds;  // what is left of it
  };
  for (const Case& c : {Case{"the second song is one frame", "Song 2.wav", 1.0 / test::kRate},
                        Case{"the first song ends before its break", "Song 1.wav", 11.0}}) {
    SCOPED_TRACE(c.name);
    for (const char* whole : {"Song 1.wav", "Song 2.wav"}) {
      ASSERT_TRUE(test::WriteWav(root_.File(QString("music/") + whole).toStdString(),
                                 std::vector<int16_t>(30 * test::kRate, 1000), 1));
    }
    const auto frames = static_cast<size_t>(c.seconds * test::kRate);
    ASSERT_TRUE(test::WriteWav(root_.File(QString("music/") + c.song).toStdString(),
                               std::vector<int16_t>(frames, 1000), 1));
    const CliRun run = Render({"--playlist", root_.File("two.mix"), "--out", root_.File("m.wav")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.contains(QString("Playing error: File cannot be played: ")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.song)) << run.err.toStdString();
    // A mix that stopped short is no mix: nothing takes the file's name, nothing is left over.
    EXPECT_FALSE(QFile::exists(root_.File("m.wav")));
    EXPECT_FALSE(QFile::exists(root_.File("m.wav.partial")));
  }
}

// A render killed at any moment leaves the older mix as it was or the new one whole, never a
// file of both. The kill comes when the partial file appears, once it has grown, and once it
// has taken the mix's name.
TEST_F(RenderCliTest, AKilledRenderLeavesTheOlderMixOrTheWholeNewOne) {
  const QByteArray older = "the older mix";
  root_.Write("mix.wav", older);
  struct KillPoint {
    const char* name;
    uint32_t event;
    const char* file;
    int count;
  };
  for (const KillPoint& k : {KillPoint{"partial file made", IN_CREATE, "mix.wav.partial", 1},
                             KillPoint{"partial file grown", IN_MODIFY, "mix.wav.partial", 40},
                             KillPoint{"renamed", IN_MOVED_TO, "mix.wav", 1}}) {
    SCOPED_TRACE(k.name);
    testing::DirectoryWatch watch(root_.Path());
    QProcess cli;
    cli.start(TW_BIN_DIR "/tunewright-cli",
              {"render", "--root", root_.Path(), "--playlist", root_.File("two.mix"), "--out",
               root_.File("mix.wav")});
    ASSERT_TRUE(cli.waitForStarted());
    ASSERT_TRUE(watch.WaitFor(
        k.event, [&](const QString& name) { return name == k.file; }, k.count));
    ::kill(static_cast<pid_t>(cli.processId()), SIGKILL);
    ASSERT_TRUE(cli.waitForFinished(60000));

    const QByteArray bytes = root_.Read("mix.wav");
    if (k.event == IN_MOVED_TO) {
      EXPECT_NE(bytes, older);
    }
    if (bytes == older) continue;
    ASSERT_TRUE(bytes.startsWith("RIFF"));
    EXPECT_EQ(ReadLe(bytes, 4, 4), static_cast<uint32_t>(bytes.size() - 8));
    const qsizetype data = bytes.indexOf("data");
    ASSERT_GT(data, 0);
    EXPECT_EQ(ReadLe(bytes, data + 4, 4), static_cast<uint32_t>(bytes.size() - data - 8));
    EXPECT_NEAR((bytes.size() - data - 8) / 4.0 / 44100, 42.0, 0.1);
    root_.Write("mix.wav", older);
  }
}

TEST(DemoCli, MakesTheLibraryOnceAndAPlaylistForTheFirstStart) {
  testing::TempRoot root;
  const CliRun first = Cli({"demo", "--root", root.Path()});
  ASSERT_EQ(first.exit_code, 0) << first.err.toStdString();
  EXPECT_TRUE(first.out.startsWith("Demo songs added: 12 ")) << first.out.toStdString();
  EXPECT_EQ(QDir(root.File("music")).entryList(QDir::Files).size(), 12);
  EXPECT_EQ(QDir(root.File("sleeves")).entryList(QDir::Files).size(), 12);
  IniFile ini;
  ASSERT_TRUE(ini.Load(root.Paths().PreferencesFile()));
  EXPECT_FALSE(ini.Value("Session", "IDs", "").isEmpty());

  const CliRun again = Cli({"demo", "--root", root.Path()});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_TRUE(again.out.startsWith("Demo songs added: 0 ")) << again.out.toStdString();
  EXPECT_EQ(Cli({"demo", "--root", root.Path(), "extra"}).exit_code, 2);
}

}  // namespace
}  // namespace tw
