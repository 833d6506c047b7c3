// The library's tempo rule: analysis window, single fold, six-character text, and the whole
// chain on files.
#include <gtest/gtest.h>

#include <QString>

#include "engine/decode_fixtures.h"
#include "library/core/detect_tempo.h"
#include "support/synthetic_song.h"

namespace tw::library {
namespace {

TEST(DetectTempoTest, AnalysisWindowFollowsTheSongsLength) {
  struct Case {
    float length;
    int start, end;
  };
  // Songs over 90 s read 60 to 90 s, over 60 s read 30 to 60 s, and otherwise read from 0, ending
  // at 30 s or at the rounded length for shorter songs. The bounds are strict: exactly 90.0 falls
  // to 30 to 60.
  const Case cases[] = {{200.0f, 60, 90}, {90.01f, 60, 90}, {90.0f, 30, 60}, {60.5f, 30, 60},
                        {60.0f, 0, 30},   {30.5f, 0, 30},   {30.0f, 0, 30},  {20.6f, 0, 21},
                        {20.4f, 0, 20},   {0.2f, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const TempoWindow window = TempoAnalysisWindow(c.length);
    EXPECT_EQ(window.start_seconds, c.start);
    EXPECT_EQ(window.end_seconds, c.end);
  }
}

TEST(DetectTempoTest, FoldsOnceAndFormatsSixCharacters) {
  struct Case {
    float detected;
    const char* text;
  };
  // Tempos above 160 are halved and those below 70 doubled, only once (400 gives 200); 160 and 70
  // are kept and 0 stays 0. The text has two decimals, zero-padded to six characters, and 5000
  // shows a longer text cut to six.
  const Case cases[] = {{174.0f, "087.00"}, {65.0f, "130.00"},  {128.456f, "128.46"},
                        {30.0f, "060.00"},  {400.0f, "200.00"}, {95.3f, "095.30"},
                        {160.0f, "160.00"}, {70.0f, "070.00"},  {160.02f, "080.01"},
                        {69.99f, "139.98"}, {0.0f, "000.00"},   {5000.0f, "2500.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detected);
    EXPECT_EQ(FormatTempo(FoldTempo(c.detected)).toStdString(), c.text);
  }
}

TEST(DetectTempoTest, DetectsAFilesTempoAndNamesWhatItCannotRead) {
  test::TempDir dir;
  // 100 s: analysed from 60 to 90 s, where this file changes from 100 to 124 BPM at 55 s.
  std::vector<int16_t> audio = test::MakeDrumTrack(100.0, 55.0, 1);
  const std::vector<int16_t> later = test::MakeDrumTrack(124.0, 45.0, 2);
  audio.insert(audio.end(), later.begin(), later.end());
  const QString song = QString::fromStdString(dir.File("song.wav"));
  ASSERT_TRUE(test::WriteWav(song.toStdString(), audio, 2));
  QString error;
  const QString tempo = DetectTempo(song, &error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(tempo.size(), 6);
  EXPECT_NEAR(tempo.toDouble(), 124.0, 0.5) << tempo.toStdString();

  const QString silent = QString::fromStdString(dir.File("silent.wav"));
  // Five seconds of stereo silence: the file reads fine but shows no beat.
  ASSERT_TRUE(test::WriteWav(silent.toStdString(), std::vector<int16_t>(2 * 44100 * 5), 2));
  EXPECT_EQ(DetectTempo(silent, &error), QString::fromLatin1(kUnknownTempoText));
  EXPECT_TRUE(error.isEmpty()) << "no beat is no read error";

  const QString text = QString::fromStdString(dir.File("notes.mp3"));
  // 2000 bytes of text under an MP3 name cannot be decoded, so the error must name the file.
  ASSERT_TRUE(test::WriteBytes(text.toStdString(), test::Bytes(2000, 'n')));
  EXPECT_EQ(DetectTempo(text, &error), QString::fromLatin1(kUnknownTempoText));
  EXPECT_TRUE(error.contains(text)) << error.toStdString();
}

// Readings on the beat grid: songs between 140 and 150 BPM with a backbeat once came out at
// half tempo (70-75, which the fold keeps), and fractional tempos missed by up to 1.5 BPM.
TEST(DetectTempoTest, ReadsFractionalTempiAndBackbeatsAtTheirOctave) {
  struct Case {
    double bpm;
    test::KickPattern kick;
  };
  // The two backbeat songs between 140 and 150 BPM are the half-tempo case; all four cases must
  // come within 0.05 BPM.
  const Case cases[] = {{143.37, test::KickPattern::kBackbeat},
                        {148.9, test::KickPattern::kBackbeat},
                        {96.55, test::KickPattern::kFourOnTheFloor},
                        {121.25, test::KickPattern::kBackbeat}};
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpm);
    test::SongPlan plan = test::ShortSongPlan(c.bpm, 11);
    plan.kick_pattern = c.kick;
    std::string path;
    ASSERT_TRUE(
        test::WriteSyntheticSong(test::SynthesizeSong(plan), dir.File("song"), "wav", &path));
    QString error;
    const QString tempo = DetectTempo(QString::fromStdString(path), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_NEAR(tempo.toDouble(), c.bpm, 0.05) << tempo.toStdString();
  }
}

}  // namespace
}  // namespace tw::library
