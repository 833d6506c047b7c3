// The export's files: the mix takes its name only when it is whole, a full disk leaves the
// older mix and song list as they were with a message, and no song of the playlist is written
// over.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <thread>

#include "audio/audio_system.h"
#include "audio/mix_export.h"
#include "audio/mix_fixture.h"
#include "support/file_size_limit.h"
#include "support/scripted_dialogs.h"

namespace tw::testing {
namespace {

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Two click songs of 37 s in a mix of about 55 s, through the export of an AudioSystem.
class ExportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      ClickSong s;
      s.beats = 72;
      const QString name = QString("song %1.wav").arg(i + 1);
      ASSERT_TRUE(WriteClickSong(dir_.filePath(name), s));
      PlaylistEntry e = MarkedEntry(s, name, i + 1, 36, kRate);
      Grids(&e);
      playlist_.entries.push_back(e);
    }
    ASSERT_TRUE(audio_.Start(engine::OutputChoice::kNone).isEmpty());
    scheduler_.SetMixer(audio_.main_mixer());
    scheduler_.SetAudioFolder(dir_.path() + "/");
  }

  // Runs an export to `out` to its end; Finish's result, with its message in `error`.
  bool Export(const QString& out, QString* error) {
    MixExport mix(audio_, scheduler_, playlist_);
    if (!mix.Prepare(out, engine::EncoderFormat::kWav16, dialogs_, error)) {
      mix.Finish(0.75f, false, nullptr);
      return false;
    }
    mix.Start();
    while (mix.Running()) std::this_thread::yield();
    return mix.Finish(0.75f, false, error);
  }

  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir dir_;
  Playlist playlist_;
  AudioSystem audio_;
  PlainMixHost host_;
  MixScheduler scheduler_{audio_.engine(), playlist_, host_};
  ScriptedDialogs dialogs_;
};

TEST_F(ExportFilesTest, AFullDiskLeavesTheOlderMixAndSongListAsTheyWere) {
  const QString out = dir_.filePath("mix.wav");
  const QString list = dir_.filePath("mix.txt");
  Write(out, "the older mix");
  Write(list, "the older song list");
  struct Case {
    const char* name;
    uint64_t limit;          // bytes a file may grow to
    const char* named_file;  // in the message
  };
  // The song list is two short lines; the mix is 10 MB.
  for (const Case& c : {Case{"mix", 100000, "WAV"}, Case{"song list", 10, "mix.txt"}}) {
    SCOPED_TRACE(c.name);
    QString error;
    {
      FileSizeLimit full_disk(c.limit);
      EXPECT_FALSE(Export(out, &error));
    }
    EXPECT_TRUE(error.contains(c.named_file)) << error.toStdString();
    EXPECT_EQ(Read(out), "the older mix");
    EXPECT_EQ(Files(), QStringList({"mix.txt", "mix.wav", "song 1.wav", "song 2.wav"}));
  }
  EXPECT_EQ(Read(list), "the older song list");

  // With room, the whole mix replaces the older one; nothing is left beside it.
  QString error;
  ASSERT_TRUE(Export(out, &error)) << error.toStdString();
  EXPECT_GT(Read(out).size(), 4 * 45 * kRate);
  EXPECT_EQ(Read(list), "001. ARTIST 1 - TITLE 1\r\n002. ARTIST 2 - TITLE 2\r\n");
  EXPECT_EQ(Files(), QStringList({"mix.txt", "mix.wav", "song 1.wav", "song 2.wav"}));
}

TEST_F(ExportFilesTest, ASongOfThePlaylistIsNeverWrittenOver) {
  const QString song = dir_.filePath("song 2.wav");
  const QByteArray before = Read(song);
  // By its own name, and by another way to the same file.
  for (const QString& out : {song, dir_.path() + "/./song 2.wav"}) {
    QString error;
    EXPECT_FALSE(Export(out, &error));
    EXPECT_TRUE(error.contains("song of the playlist")) << error.toStdString();
  }
  EXPECT_EQ(Read(song), before);
  EXPECT_EQ(Files(), QStringList({"song 1.wav", "song 2.wav"}));
}

TEST_F(ExportFilesTest, AMixFileThatCannotBeMadeLeavesNothingBehind) {
  // A folder in the way of the partial file.
  ASSERT_TRUE(QDir().mkpath(dir_.filePath("mix.wav.partial")));
  QString error;
  EXPECT_FALSE(Export(dir_.filePath("mix.wav"), &error));
  EXPECT_TRUE(error.contains("mix.wav.partial")) << error.toStdString();
  EXPECT_EQ(Files(), QStringList({"song 1.wav", "song 2.wav"}));
}

}  // namespace
}  // namespace tw::testing
