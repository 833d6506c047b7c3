// The gate in front of the record editor for a new song: which files are refused, with which
// message, and what a file that passes starts with.
#include "library/core/song_file_checks.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "data/databases.h"
#include "engine/decode_fixtures.h"
#include "support/print_qstring.h"
#include "support/scripted_dialogs.h"
#include "support/song_files.h"
#include "support/temp_root.h"

namespace tw::library {
namespace {

using tw::testing::ScriptedDialogs;

// Two seconds of a 440 Hz tone at 44100 Hz, in `channels` channels.
std::vector<int16_t> Tone(int channels) {
  // Interleaved frames with the same sample in each channel, at amplitude 8000 of the 16-bit
  // range.
  std::vector<int16_t> samples;
  for (int i = 0; i < 2 * 44100; ++i) {
    const auto v = static_cast<int16_t>(8000.0 * std::sin(i * 2.0 * 3.14159265 * 440 / 44100));
    for (int c = 0; c < channels; ++c) samples.push_back(v);
  }
  return samples;
}

class SongFileChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenDatabases(root_.Paths(), dialogs_, dbs_));
    // A music folder with a space and a non-ASCII letter tests the encoding of names.
    music_ = root_.File("Music Ä/");
    ASSERT_TRUE(QDir().mkpath(music_ + "sub"));
    ASSERT_TRUE(QDir().mkpath(root_.File("elsewhere")));
  }
  // The file is written at 44100 Hz, and then bytes 24 to 31 of the header are overwritten.
  // Example: at 48000 Hz in stereo they become 48000 and 48000 * 2 * 2 = 192000, while the samples
  // stay unchanged.
  QString Wav(const QString& path, int channels, int rate = 44100) {
    EXPECT_TRUE(test::WriteWav(QFile::encodeName(path).toStdString(), Tone(channels), channels));
    if (rate != 44100) {  // the rate and the byte rate of the fmt chunk
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::ReadWrite));
      file.seek(24);
      const uint32_t values[2] = {static_cast<uint32_t>(rate),
                                  static_cast<uint32_t>(rate * channels * 2)};
      file.write(reinterpret_cast<const char*>(values), sizeof values);  // little-endian host
    }
    return path;
  }
  Database& songs() { return dbs_.song_database; }
  QString Flac(const QString& path) {
    EXPECT_TRUE(tw::testing::WriteEncodedSong(path)) << "flac is needed";
    return path;
  }

  tw::testing::TempRoot root_;
  ScriptedDialogs dialogs_;
  Databases dbs_;
  QString music_;
};

TEST_F(SongFileChecksTest, RefusesEachUnusableFileWithItsMessage) {
  // The quote is doubled for SQL; the stored relative name matches the first case's file.
  ASSERT_TRUE(songs().Execute("INSERT INTO music (filename) VALUES ('sub/O''Brien – Été.wav')"));
  // An empty file with a non-audio extension.
  QFile(music_ + "notes.txt").open(QIODevice::WriteOnly);
  QFile garbage(music_ + "garbage.mp3");
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("this is no audio at all");
  garbage.close();
  // Each case yields the first refusal that applies. A valid WAV without an extension is refused
  // for its name, and undecodable or missing files get the sample-rate message. Upper-case
  // extensions are admitted, and so is a near-duplicate name.
  struct Case {
    QString path;
    QString message;  // empty: admitted
  } const cases[] = {
      {Wav(music_ + "sub/O'Brien – Été.wav", 2),
       "O'Brien – Été.wav does already exists in database."},
      {Wav(music_ + "sub/O'Brien – Été 2.wav", 2), ""},
      {Wav(music_ + "LOUD.WAV", 2), ""},
      {Flac(music_ + "lossless.FLAC"), ""},
      {music_ + "notes.txt",
       "notes.txt does not have a supported audioformat (.mp1, ,.mp2, .mp3, .ogg, .wav, .aiff, "
       ".flac)."},
      {Wav(music_ + "noext", 2),
       "noext does not have a supported audioformat (.mp1, ,.mp2, .mp3, .ogg, .wav, .aiff, "
       ".flac)."},
      {Wav(music_ + "high.wav", 2, 48000),
       "high.wav does not have a supported samplerate of 44100 Hz."},
      {Wav(music_ + "mono.wav", 1), "mono.wav is not stereo."},
      {music_ + "garbage.mp3", "garbage.mp3 does not have a supported samplerate of 44100 Hz."},
      {music_ + "vanished.wav", "vanished.wav does not have a supported samplerate of 44100 Hz."},
      {Wav(root_.File("elsewhere/out.wav"), 2), "out.wav is not in the music directory."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SongFileRefusal(songs(), music_, c.path), c.message) << c.path.toStdString();
  }
}

TEST_F(SongFileChecksTest, RelativeNameDropsEveryOccurrenceOfTheMusicFolder) {
  EXPECT_EQ(RelativeSongName("/m/a/b.mp3", "/m/"), "a/b.mp3");
  // Both occurrences of "/m/" are removed, the inner one too, giving "xb.mp3".
  EXPECT_EQ(RelativeSongName("/m/x/m/b.mp3", "/m/"), "xb.mp3");
  EXPECT_EQ(RelativeSongName("/other/b.mp3", "/m/"), "/other/b.mp3");
}

TEST_F(SongFileChecksTest, AddingAsksForAFileAndStartsWhereTheLastSongWas) {
  // No music folder: no requester.
  EXPECT_FALSE(ChooseSongToAdd(songs(), dialogs_, ""));
  ASSERT_EQ(dialogs_.Messages(),
            std::vector<QString>{"Action not allowed|No music directory selected in preferences."});
  EXPECT_EQ(dialogs_.shown().back().icon, DialogIcon::kWarning);
  dialogs_.Clear();

  // An empty library starts in the music folder; cancelling says nothing.
  dialogs_.ChooseNext("");
  EXPECT_FALSE(ChooseSongToAdd(songs(), dialogs_, music_));
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].title, "Choose audiofile to add");
  EXPECT_EQ(dialogs_.shown()[0].text, music_);
  EXPECT_EQ(dialogs_.shown()[0].pattern, kAddSongPattern);
  dialogs_.Clear();

  const QString song = Wav(music_ + "sub/new 'one'.wav", 2);
  ASSERT_TRUE(songs().Execute("INSERT INTO music (filename) VALUES ('sub/gone.wav')"));
  // The only row names a file that does not exist, so the requester starts in the music folder.
  EXPECT_EQ(AddSongStartPath(songs(), music_), music_);
  ASSERT_TRUE(songs().Execute("INSERT INTO music (filename) VALUES ('sub/new ''one''.wav')"));
  // Once a row names an existing file, the requester starts at that file's absolute path.
  EXPECT_EQ(AddSongStartPath(songs(), music_), song);
  ASSERT_TRUE(songs().Execute("DELETE FROM music"));

  dialogs_.ChooseNext(song);
  // A file that passes yields its absolute path, its bare name and a six-character tempo, with no
  // message.
  const std::optional<SongToAdd> added = ChooseSongToAdd(songs(), dialogs_, music_);
  ASSERT_TRUE(added);
  EXPECT_TRUE(dialogs_.Messages().empty());
  EXPECT_EQ(added->absolute_path, song);
  EXPECT_EQ(added->file_name, "new 'one'.wav");
  EXPECT_EQ(added->tempo.size(), 6);

  dialogs_.ChooseNext(Wav(music_ + "mono.wav", 1));
  EXPECT_FALSE(ChooseSongToAdd(songs(), dialogs_, music_));
  // A refusal is shown as a warning, recorded as title and text joined by "|".
  EXPECT_EQ(dialogs_.Messages().back(), "Action not allowed|mono.wav is not stereo.");
}

}  // namespace
}  // namespace tw::library
