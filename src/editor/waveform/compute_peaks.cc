/*
 * Reduces interleaved 16-bit stereo PCM to one PeakColumn of pixel offsets per screen column.
 * ComputePeaks walks the frames in blocks of frames_per_pixel. PeakStats::Of gathers each block's
 * extremes, sums and sums of squares, and MakePeakColumn scales them to pixels. Each column's
 * range also takes in the last frame of the block before it, so neighbouring columns join without
 * a gap.
 */
#include "editor/waveform/compute_peaks.h"

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

int16_t Saturate16(double value) {
  // Rounds to the nearest integer and then clamps; the RMS of full-scale -32768 samples is 32768,
  // which becomes 32767.
  return static_cast<int16_t>(std::clamp<long long>(std::llround(value), -32768, 32767));
}

// The high 16 bits of v * 2S, i.e. floor(v * S / 32768), as one signed byte.
int8_t ScaleToPixels(int v, int scale) {
  // With scale 64, v 16384 gives (16384 * 128) >> 16 = 32, and v -1 gives -1 rather than 0.
  const int scaled = (v * 2 * scale) >> 16;  // arithmetic shift: floor, also for negatives
  return static_cast<int8_t>(std::clamp(scaled, -128, 127));
}

}  // namespace

PeakStats PeakStats::Of(const int16_t* frames, int64_t count) {
  PeakStats s;
  // Seeding with the first frame avoids sentinel values but needs count to be at least 1.
  s.min_left = s.max_left = frames[0];
  s.min_right = s.max_right = frames[1];
  for (int64_t i = 0; i < count; ++i) {
    const int16_t l = frames[2 * i];
    const int16_t r = frames[2 * i + 1];
    s.min_left = std::min(s.min_left, l);
    s.max_left = std::max(s.max_left, l);
    s.min_right = std::min(s.min_right, r);
    s.max_right = std::max(s.max_right, r);
    s.sum_left += l;
    s.sum_right += r;
    // Widened before multiplying, since a square of -32768 overflows 32 bits once summed.
    s.squares_left += int64_t{l} * l;
    s.squares_right += int64_t{r} * r;
  }
  return s;
}

// Merges a neighbouring block's stats; the caller must pass the combined frame count to
// MakePeakColumn.
void PeakStats::Add(const PeakStats& o) {
  min_left = std::min(min_left, o.min_left);
  min_right = std::min(min_right, o.min_right);
  max_left = std::max(max_left, o.max_left);
  max_right = std::max(max_right, o.max_right);
  sum_left += o.sum_left;
  sum_right += o.sum_right;
  squares_left += o.squares_left;
  squares_right += o.squares_right;
}

PeakColumn MakePeakColumn(const PeakStats& s, int64_t count, int16_t previous_left,
                          int16_t previous_right, int scale) {
  const double n = static_cast<double>(count);
  const auto mean = [n](int64_t sum) { return Saturate16(static_cast<double>(sum) / n); };
  const auto rms = [n](int64_t squares) {
    return Saturate16(std::sqrt(static_cast<double>(squares) / n));
  };
  PeakColumn c;
  // Including the previous block's last frame bridges a jump between columns.
  c.min_left = ScaleToPixels(std::min(s.min_left, previous_left), scale);
  c.min_right = ScaleToPixels(std::min(s.min_right, previous_right), scale);
  c.max_left = ScaleToPixels(std::max(s.max_left, previous_left), scale);
  c.max_right = ScaleToPixels(std::max(s.max_right, previous_right), scale);
  c.mean_left = ScaleToPixels(mean(s.sum_left), scale);
  c.mean_right = ScaleToPixels(mean(s.sum_right), scale);
  c.rms_left = ScaleToPixels(rms(s.squares_left), scale);
  c.rms_right = ScaleToPixels(rms(s.squares_right), scale);
  return c;
}

std::vector<PeakColumn> ComputePeaks(const int16_t* pcm, int64_t frames_per_pixel,
                                     int64_t frame_count, int scale) {
  if (frames_per_pixel <= 0 || frame_count <= 0) return {};
  // 1050 frames at 100 per pixel give 11 columns, the last from 50 frames; 1000 frames also
  // allocate 11, but only 10 are filled and the last stays default.
  std::vector<PeakColumn> peaks(static_cast<size_t>(frame_count / frames_per_pixel + 1));
  // The first column bridges from silence, so its range always includes the centre line.
  int16_t previous_left = 0;
  int16_t previous_right = 0;
  size_t column = 0;
  for (int64_t first = 0; first < frame_count; first += frames_per_pixel, ++column) {
    const int64_t count = std::min(frames_per_pixel, frame_count - first);
    const int16_t* block = pcm + 2 * first;
    peaks[column] =
        MakePeakColumn(PeakStats::Of(block, count), count, previous_left, previous_right, scale);
    previous_left = block[2 * (count - 1)];
    previous_right = block[2 * (count - 1) + 1];
  }
  return peaks;
}

}  // namespace tw
