// Song analysis on synthesized songs whose beats, bars, intro and break are known by
// construction: a handful of short ones here, the full set in bench_analysis.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/analysis_job.h"
#include "analysis/song_analysis.h"
#include "engine/decode_fixtures.h"
#include "support/synthetic_song.h"

namespace tw::analysis {
namespace {

using test::SongPlan;
using test::SyntheticSong;

constexpr double kBeatTolerance = 0.035;

SongAnalysis Analyze(const SyntheticSong& song) {
  return AnalyzeSamples({song.mono.data(), song.mono.size(), test::kSyntheticRate});
}

// Every true beat has a found beat within `tolerance`, and no found beat lacks a true one.
void ExpectBeatsMatch(const std::vector<double>& truth, const std::vector<double>& found,
                      double tolerance) {
  ASSERT_EQ(found.size(), truth.size()) << "truth " << truth.front() << " to " << truth.back()
                                        << ", found " << found.front() << " to " << found.back();
  for (size_t i = 0; i < truth.size(); ++i) {
    EXPECT_NEAR(found[i], truth[i], tolerance) << "beat " << i;
  }
}

void ExpectSection(const test::TruthSection& truth, const SuggestedSection& found,
                   const char* what) {
  SCOPED_TRACE(what);
  ASSERT_TRUE(found.found);
  EXPECT_NEAR(found.start, truth.start, kBeatTolerance);
  EXPECT_NEAR(found.end, truth.end, kBeatTolerance);
  EXPECT_EQ(static_cast<int>(found.beats.size()), truth.block_beats);
  EXPECT_EQ(found.has_loop, truth.block_beats < kSectionBeats);
  EXPECT_EQ(PlayedBeats(found).size(), static_cast<size_t>(kSectionBeats));
  EXPECT_TRUE(found.beat.present);
}

struct SongCase {
  const char* name;
  double bpm;
  test::KickPattern kick;
  double swing = 0.5;
  double silence = 0;
  int pickup = 0;
};

void PrintTo(const SongCase& c, std::ostream* os) { *os << c.name; }

class SongAnalysisTest : public ::testing::TestWithParam<SongCase> {};

// Drums-only intro, a full phrase, a breakdown without the kick, a drums-and-bass outro: the
// grid sits within 10 ms of every played beat, and the intro and break are the first and last
// phrases with a kick.
TEST_P(SongAnalysisTest, FindsTheGridBarsAndSectionsOfAKnownSong) {
  SongPlan plan = test::ShortSongPlan(GetParam().bpm, 7);
  plan.kick_pattern = GetParam().kick;
  plan.swing = GetParam().swing;
  plan.silence_seconds = GetParam().silence;
  plan.pickup_beats = GetParam().pickup;
  const SyntheticSong song = test::SynthesizeSong(plan);
  const SongAnalysis a = Analyze(song);
  ASSERT_TRUE(a.error.empty()) << a.error;
  EXPECT_NEAR(a.bpm, song.truth.bpm, 0.05);
  ExpectBeatsMatch(song.truth.beats, a.beats, 0.010);
  ASSERT_FALSE(a.downbeats.empty());
  EXPECT_NEAR(a.downbeats.front(), song.truth.downbeats.front(), kBeatTolerance);
  ExpectSection(song.truth.intro, a.intro, "intro");
  ExpectSection(song.truth.brk, a.brk, "break");
  EXPECT_NEAR(a.first_sound, song.truth.beats.front(), 0.02);
  EXPECT_GT(a.last_sound, song.truth.beats.back());
  EXPECT_EQ(a.beat_loudness.size(), a.beats.size());
  EXPECT_GT(a.confidence, 0.5) << a.reason;
  // The intro is drums only; the outro has drums and bass.
  EXPECT_FALSE(a.intro.bass.present);
  EXPECT_TRUE(a.brk.bass.present);
}

// 143.37 with a backbeat is the octave case that read as 71.7; 172.4 is swung.
INSTANTIATE_TEST_SUITE_P(
    Songs, SongAnalysisTest,
    ::testing::Values(SongCase{"FourOnTheFloor128", 128.0, test::KickPattern::kFourOnTheFloor},
                      SongCase{"Backbeat143", 143.37, test::KickPattern::kBackbeat},
                      SongCase{"Swung172", 172.4, test::KickPattern::kFourOnTheFloor, 0.64},
                      SongCase{"SilenceAndPickup150", 150.25, test::KickPattern::kFourOnTheFloor,
                               0.5, 1.3, 2}));

TEST(SongAnalysisSectionsTest, AShortOutroBecomesALoopThatMakes32Beats) {
  SongPlan plan = test::ShortSongPlan(140.0, 3);
  plan.parts = {{8, true, false, true, false, false, false, false},
                {8, false, false, false, true, true, false, false},
                {4, true, true, true, true, false, false, false}};
  const SyntheticSong song = test::SynthesizeSong(plan);
  ASSERT_EQ(song.truth.brk.block_beats, 16);
  const SongAnalysis a = Analyze(song);
  ASSERT_TRUE(a.error.empty()) << a.error;
  ExpectSection(song.truth.brk, a.brk, "break");
  EXPECT_EQ(a.brk.loop.repeat, 1);
  EXPECT_NEAR(a.brk.loop.start, a.brk.start, 1e-9);
  EXPECT_NEAR(a.brk.loop.end, a.brk.end, 1e-9);
  // The played beats go on through the repeat on the same spacing.
  const std::vector<double> played = PlayedBeats(a.brk);
  EXPECT_NEAR(played[16] - played[15], 60.0 / 140.0, 0.002);
}

TEST(SongAnalysisErrorsTest, SilenceNoiseShortAudioAndCancelGiveAReasonNotAGrid) {
  const std::vector<float> silence(20 * test::kSyntheticRate, 0.0f);
  EXPECT_FALSE(
      AnalyzeSamples({silence.data(), silence.size(), test::kSyntheticRate}).error.empty());
  const std::vector<float> short_song(5 * test::kSyntheticRate, 0.1f);
  EXPECT_FALSE(
      AnalyzeSamples({short_song.data(), short_song.size(), test::kSyntheticRate}).error.empty());
  EXPECT_FALSE(AnalyzeSamples({short_song.data(), short_song.size(), 50}).error.empty());
  EXPECT_FALSE(AnalyzeSamples({nullptr, 0, test::kSyntheticRate}).error.empty());
  std::vector<float> noise(20 * test::kSyntheticRate);
  uint32_t state = 5;
  for (float& s : noise) {
    state = state * 1664525u + 1013904223u;
    s = static_cast<float>(state >> 8) / static_cast<float>(1 << 24) - 0.5f;
  }
  const SongAnalysis a = AnalyzeSamples({noise.data(), noise.size(), test::kSyntheticRate});
  EXPECT_LT(a.confidence, 0.3);
  EXPECT_FALSE(a.reason.empty() && a.error.empty());
  EXPECT_EQ(AnalyzeTempo({noise.data(), noise.size(), test::kSyntheticRate}), 0.0);

  const SyntheticSong song = test::SynthesizeSong(test::ShortSongPlan(128.0, 1));
  const std::atomic<bool> cancel{true};
  EXPECT_EQ(
      AnalyzeSamples({song.mono.data(), song.mono.size(), test::kSyntheticRate}, &cancel).error,
      "cancelled");
}

TEST(AnalysisJobTest, AnalysesAFileOnItsWorkerAndNamesAFileItCannotRead) {
  test::TempDir dir;
  std::string path;
  const SyntheticSong song = test::SynthesizeSong(test::ShortSongPlan(132.5, 2));
  ASSERT_TRUE(test::WriteSyntheticSong(song, dir.File("song"), "wav", &path));
  AnalysisJob job(path);
  job.Wait();
  EXPECT_FALSE(job.Running());
  const SongAnalysis a = job.Result();
  EXPECT_TRUE(a.error.empty()) << a.error;
  EXPECT_NEAR(a.bpm, 132.5, 0.05);

  ASSERT_TRUE(test::WriteBytes(dir.File("notes.mp3"), test::Bytes(3000, 'n')));
  AnalysisJob bad(dir.File("notes.mp3"));
  bad.Wait();
  EXPECT_FALSE(bad.Result().error.empty());
  // Destroyed while running: cancels and joins.
  AnalysisJob abandoned(path);
}

}  // namespace
}  // namespace tw::analysis
