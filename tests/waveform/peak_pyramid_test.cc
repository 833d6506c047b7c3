/*
 * These tests compare the peaks that SongSamples serves from its pyramid against ComputePeaks run
 * directly over the held samples, and they expect exact equality. Samples are interleaved stereo:
 * frame i is at index 2*i on the left and 2*i+1 on the right, so every raw pointer is offset by
 * twice the first frame. The view test runs the same ten views twice: once with only the base
 * level published, and once after Finish. Other tests cover exact long-range sums from a
 * hand-built PeakPyramid (Reset, BuildBase, then BuildUpperLevels) and zeroed columns over chunks
 * that were never published.
 */
#include "editor/waveform/peak_pyramid.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "editor/waveform/compute_peaks.h"
#include "editor/waveform/song_samples.h"

namespace tw {
namespace {

// Noise under a slow swell, with full-scale spikes, so min, max, mean and rms all vary from
// column to column.
void FillSong(SongSamples* song, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-9000, 9000);
  int16_t* out = song->MutableData();
  for (int64_t i = 0; i < song->Frames(); ++i) {
    // The swell steps every 5000 frames through 0, 3000 … 18000; for example, i = 12000 gives 2 *
    // 3000 = 6000. It is added on the left and subtracted on the right, so |noise ± swell| stays
    // at most 27000 and fits int16.
    const int swell = static_cast<int>((i / 5000) % 7) * 3000;
    out[2 * i] = static_cast<int16_t>(noise(random) + swell);
    out[2 * i + 1] = static_cast<int16_t>(noise(random) - swell);
    // Frame 0 takes both spikes. After that, the left spikes recur every 9973 frames and the right
    // every 7919, so they land in different columns.
    if (i % 9973 == 0) out[2 * i] = 32767;
    if (i % 7919 == 0) out[2 * i + 1] = -32768;
  }
}

void PublishAll(SongSamples* song) {
  for (int c = 0; c < song->ChunkCount(); ++c) {
    // Each chunk is published at its full length (end minus begin), so every frame counts as
    // decoded.
    song->PublishChunk(c, song->ChunkEnd(c) - song->ChunkBegin(c));
  }
}

void ExpectSamePeaks(const std::vector<PeakColumn>& got, const std::vector<PeakColumn>& want,
                     const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    const PeakColumn& a = got[i];
    const PeakColumn& b = want[i];
    // All eight fields, including mean and rms, must match exactly with no tolerance. ASSERT stops
    // at the first differing column, which the message names.
    ASSERT_TRUE(a.min_left == b.min_left && a.min_right == b.min_right &&
                a.max_left == b.max_left && a.max_right == b.max_right &&
                a.mean_left == b.mean_left && a.mean_right == b.mean_right &&
                a.rms_left == b.rms_left && a.rms_right == b.rms_right)
        << what << ", column " << i;
  }
}

struct ViewCase {
  int64_t first, count, frames_per_pixel;
};

// Views of a song of three and a half chunks: aligned and ragged starts, column widths that
// are and are not multiples of the pyramid's base, finer than it, and up to the song's end.
std::vector<ViewCase> Views(int64_t frames) {
  return {{0, frames, frames / 1200}, {0, frames, 256 * 9},
          {0, frames, 256},           {12345, frames - 12345, 3001},
          {777, 500000, 1024},        {300000, 256 * 1200 + 17, 256},
          {5, 200000, 255},           {frames - 70000, 70000, 57},
          {frames - 999, 999, 1},     {123457, 4 * 16384 * 5 + 3, 16384 * 5}};
}

TEST(PeakPyramid, ViewPeaksEqualComputePeaksOverTheSamples) {
  // The frame count is not a whole number of chunks, so the last chunk is only partly filled.
  const int64_t frames = SongSamples::kChunkFrames * 5 / 2 + 101;
  SongSamples song(frames, 44100);
  FillSong(&song, 3);
  PublishAll(&song);
  // Before Finish the pyramid has its base only (as while loading); after, every level.
  for (const bool finished : {false, true}) {
    // Finish is called once, at the start of the second pass, so the first pass exercises the
    // base-only path.
    if (finished) song.Finish();
    int scale_index = 0;
    for (const ViewCase& v : Views(frames)) {
      {
        // The index keeps counting across both passes. With ten views, the second pass starts at
        // 10 % 3 = 1, so each view is checked at a different scale in each pass.
        const int scale = std::array{32, 58, 128}[scale_index++ % 3];
        const std::string what = (finished ? "finished " : "base only ") + std::to_string(v.first) +
                                 "+" + std::to_string(v.count) + " at " +
                                 std::to_string(v.frames_per_pixel) + ", scale " +
                                 std::to_string(scale);
        ExpectSamePeaks(song.ViewPeaks(v.first, v.count, v.frames_per_pixel, scale),
                        ComputePeaks(song.Data() + 2 * v.first, v.frames_per_pixel, v.count, scale),
                        what);
      }
    }
  }
}

TEST(PeakPyramid, RangeSumsAreExactOverLongStretches) {
  // Long stretches of full-scale samples: sums of squares beyond 2^53 must still be exact.
  const int64_t frames = SongSamples::kChunkFrames * 2;
  SongSamples song(frames, 44100);
  int16_t* out = song.MutableData();
  for (int64_t i = 0; i < 2 * frames; ++i)
    out[i] = static_cast<int16_t>(i % 4 < 2 ? -32768 : 32767);
  PublishAll(&song);
  song.Finish();
  PeakPyramid pyramid;
  // Reset, BuildBase and BuildUpperLevels are called in this order to give a complete pyramid
  // before Range is queried.
  pyramid.Reset(frames);
  pyramid.BuildBase(song.Data(), 0, frames);
  pyramid.BuildUpperLevels();
  // Range runs from frame 3 to frame frames - 5, which is frames - 8 frames. PeakStats::Of takes a
  // pointer and a count, so it starts at data + 6, the interleaved index of frame 3.
  const PeakStats whole = pyramid.Range(song.Data(), 3, frames - 5, true);
  const PeakStats direct = PeakStats::Of(song.Data() + 6, frames - 8);
  EXPECT_EQ(whole.sum_left, direct.sum_left);
  EXPECT_EQ(whole.squares_right, direct.squares_right);
  // The extremes come from the alternating full-scale pattern: frames with even index/2 hold
  // -32768 on both channels, and odd ones hold 32767.
  EXPECT_EQ(whole.min_left, -32768);
  EXPECT_EQ(whole.max_right, 32767);
}

TEST(PeakPyramid, ColumnsNotDecodedYetStayEmpty) {
  const int64_t frames = SongSamples::kChunkFrames * 3;
  SongSamples song(frames, 44100);
  FillSong(&song, 5);
  // Chunk 0 is published in full, chunk 1 not at all, and chunk 2 only for its first 16384 frames.
  song.PublishChunk(0, SongSamples::kChunkFrames);
  song.PublishChunk(2, 16384);
  EXPECT_EQ(song.DecodedFrames(), SongSamples::kChunkFrames + 16384);
  EXPECT_FALSE(song.Complete());
  const int64_t per_pixel = frames / 300;  // 2621: columns straddle the chunk edges
  const auto peaks = song.ViewPeaks(0, frames, per_pixel, 128);
  const auto want = ComputePeaks(song.Data(), per_pixel, frames, 128);
  const auto decoded = [&](int64_t column) {
    const int64_t begin = column * per_pixel;
    const int64_t end = begin + per_pixel;
    const int64_t chunk2 = 2 * SongSamples::kChunkFrames;
    // A column counts as shown only when it lies wholly in chunk 0, or wholly past the start of
    // chunk 2 and inside its published part.
    return end <= SongSamples::kChunkFrames || (begin - 1 >= chunk2 && end <= chunk2 + 16384);
  };
  int shown = 0;
  for (int64_t i = 0; i < 300; ++i) {
    if (decoded(i)) {
      ++shown;
      ExpectSamePeaks({peaks[i]}, {want[i]}, "column " + std::to_string(i));
    } else {
      // Columns that touch undecoded frames must have all four extremes at zero.
      EXPECT_TRUE(peaks[i].max_left == 0 && peaks[i].min_left == 0 && peaks[i].max_right == 0 &&
                  peaks[i].min_right == 0)
          << i;
    }
  }
  // The expected count is 100 columns inside chunk 0 plus 5 inside the published start of chunk 2.
  EXPECT_EQ(shown, 100 + 5);
}

}  // namespace
}  // namespace tw
