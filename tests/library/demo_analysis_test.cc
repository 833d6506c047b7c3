// The analysis against the demo library's hand-set markers: songs made by our own synthesizer
// whose intro and break were placed by rule (loops, prestarts, mutes and fades among them),
// so the suggestion a user would get for each is compared with the marks the library ships.
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "analysis/song_analysis.h"
#include "library/core/demo_song.h"

namespace tw {
namespace {

TEST(DemoLibraryAnalysis, SuggestionsMatchTheHandSetMarkers) {
  int tempo_right = 0, intro_right = 0, break_right = 0, both_right = 0, sure = 0, unlooped = 0;
  const std::vector<demo::DemoSong> songs = demo::DemoSongs();
  for (demo::DemoSong song : songs) {
    // Two body phrases instead of ten keep the test short; intro and break are as shipped.
    song.body_phrases = 2;
    song.skip_phrases = std::min(song.skip_phrases, 1);
    const SongRecord r = demo::DemoRecord(song, "x", "y");
    const std::vector<float> stereo = demo::RenderDemoSong(song);
    std::vector<float> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    const analysis::SongAnalysis a = analysis::AnalyzeSamples({mono.data(), mono.size(), 44100});
    ASSERT_TRUE(a.error.empty()) << a.error;
    const double beat = 60.0 / song.bpm;
    const bool tempo = std::abs(a.bpm - song.bpm) <= 0.05;
    const bool intro = a.intro.found && std::abs(a.intro.start - r.introstart) <= beat;
    const bool brk = a.brk.found && std::abs(a.brk.start - r.breakstart) <= beat;
    // Where the hand marks a shorter section with a loop, the analysis may as well choose the
    // full 32-beat block beside it; elsewhere it must find the marked sections.
    const bool looped = r.introloopstart > 0 || r.breakloopstart > 0;
    if (!looped) {
      EXPECT_TRUE(intro && brk) << song.title.toStdString();
      ++unlooped;
    }
    tempo_right += tempo;
    intro_right += intro;
    break_right += brk;
    both_right += intro && brk;
    sure += a.confidence >= 0.4;
    std::printf(
        "%-18s %6.2f BPM -> %7.3f  intro %7.3f -> %7.3f  break %7.3f -> %7.3f  conf %.2f%s\n",
        song.title.toUtf8().constData(), song.bpm, a.bpm, r.introstart, a.intro.start, r.breakstart,
        a.brk.start, a.confidence, intro && brk ? "" : "  (differs)");
  }
  const int n = static_cast<int>(songs.size());
  std::printf("tempo %d/%d, intro %d/%d, break %d/%d, both %d/%d, confidence >= 0.4: %d/%d\n",
              tempo_right, n, intro_right, n, break_right, n, both_right, n, sure, n);
  EXPECT_EQ(tempo_right, n);
  EXPECT_GE(unlooped, 8);
  EXPECT_GE(both_right, unlooped);
}

}  // namespace
}  // namespace tw
