#include "editor/waveform/compute_peaks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace tw {
namespace {

// Interleaved stereo from per-frame left and right values.
std::vector<int16_t> Stereo(const std::vector<int>& left, const std::vector<int>& right) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < left.size(); ++i) {
    out.push_back(static_cast<int16_t>(left[i]));
    out.push_back(static_cast<int16_t>(right[i]));
  }
  return out;
}

// A square wave: `half` frames at +amplitude, then `half` at -amplitude - 1, repeated.
std::vector<int16_t> Square(int64_t frames, int64_t half, int high, int low) {
  std::vector<int16_t> out;
  for (int64_t i = 0; i < frames; ++i) {
    const int16_t v = static_cast<int16_t>((i / half) % 2 == 0 ? high : low);
    out.push_back(v);
    out.push_back(v);
  }
  return out;
}

TEST(ComputePeaks, FullScaleSquareReaches127UpAnd128DownAtTheLargestScale) {
  const auto pcm = Square(4000, 100, 32767, -32768);
  const auto peaks = ComputePeaks(pcm.data(), 200, 4000, kMaxWaveformScale);
  ASSERT_EQ(peaks.size(), 21u);
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(peaks[i].max_left, 127) << i;
    EXPECT_EQ(peaks[i].min_left, -128) << i;
    EXPECT_EQ(peaks[i].max_right, 127) << i;
    EXPECT_EQ(peaks[i].min_right, -128) << i;
    // Half up, half down: the mean is -0.5, rounded away from zero to -1, a floor of -1/256
    // pixel, which is -1.
    EXPECT_EQ(peaks[i].mean_left, -1) << i;
    EXPECT_EQ(peaks[i].rms_left, 127) << i;
  }
  // 4000 frames divide evenly: the spare element stays zero.
  EXPECT_EQ(peaks[20].max_left, 0);
  EXPECT_EQ(peaks[20].min_left, 0);
}

TEST(ComputePeaks, ScalesByFloorOfValueTimesScaleOver32768) {
  struct Case {
    int value, scale, pixels;
  };
  const Case cases[] = {
      {16384, 64, 32},     {16384, 58, 29}, {-16384, 58, -29}, {1, 128, 0},
      {-1, 128, -1},       {32767, 32, 31}, {-32768, 32, -32}, {32767, 128, 127},
      {-32768, 128, -128}, {200, 58, 0},    {-200, 58, -1},
  };
  for (const Case& c : cases) {
    // Two frames of the value: both columns' lines start at 0 or at the value itself.
    const auto pcm = Stereo({c.value, c.value}, {c.value, c.value});
    const auto peaks = ComputePeaks(pcm.data(), 2, 2, c.scale);
    ASSERT_EQ(peaks.size(), 2u);
    const int high = c.value > 0 ? c.pixels : 0;
    const int low = c.value > 0 ? 0 : c.pixels;
    EXPECT_EQ(peaks[0].max_left, high) << c.value << " at " << c.scale;
    EXPECT_EQ(peaks[0].min_right, low) << c.value << " at " << c.scale;
    EXPECT_EQ(peaks[0].mean_left, c.pixels) << c.value << " at " << c.scale;
    // The root-mean-square is the magnitude, saturated to 16 bits.
    EXPECT_EQ(peaks[0].rms_right, (std::min(std::abs(c.value), 32767) * 2 * c.scale) >> 16);
  }
}

TEST(ComputePeaks, OneFramePerPixelJoinsEachColumnToTheFrameBefore) {
  const auto pcm = Stereo({8192, -8192, 16384, 0}, {0, 4096, -4096, 0});
  const auto peaks = ComputePeaks(pcm.data(), 1, 4, 128);
  ASSERT_EQ(peaks.size(), 5u);
  // Left at scale 128: 8192 -> 32, -8192 -> -32, 16384 -> 64. The first column starts at 0.
  const int min_left[] = {0, -32, -32, 0};
  const int max_left[] = {32, 32, 64, 64};
  const int min_right[] = {0, 0, -16, -16};
  const int max_right[] = {0, 16, 16, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(peaks[i].min_left, min_left[i]) << i;
    EXPECT_EQ(peaks[i].max_left, max_left[i]) << i;
    EXPECT_EQ(peaks[i].min_right, min_right[i]) << i;
    EXPECT_EQ(peaks[i].max_right, max_right[i]) << i;
  }
  // The mean is the column's own frame, not the joined line.
  EXPECT_EQ(peaks[1].mean_left, -32);
  EXPECT_EQ(peaks[2].mean_right, -16);
}

TEST(ComputePeaks, LastBlockIsAveragedOverTheFramesItHolds) {
  // 5 frames at 3 per pixel: a block of 3 and a last block of 2 (its own element; no spare
  // beyond frames / 3 + 1 = 2).
  const auto pcm = Stereo({0, 0, 0, 16384, 16384}, {0, 0, 0, -16384, 0});
  const auto peaks = ComputePeaks(pcm.data(), 3, 5, 128);
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[1].mean_left, 64);    // (16384 + 16384) / 2, not / 3
  EXPECT_EQ(peaks[1].mean_right, -32);  // -8192
  // rms of {16384, 0} = 11585.2 -> 11585 -> floor(11585 * 256 / 65536) = 45
  EXPECT_EQ(peaks[1].rms_right, 45);
}

TEST(ComputePeaks, NothingForNonPositiveSizes) {
  const auto pcm = Stereo({1, 2}, {3, 4});
  EXPECT_TRUE(ComputePeaks(pcm.data(), 0, 2, 58).empty());
  EXPECT_TRUE(ComputePeaks(pcm.data(), -1, 2, 58).empty());
  EXPECT_TRUE(ComputePeaks(pcm.data(), 1, 0, 58).empty());
}

}  // namespace
}  // namespace tw
