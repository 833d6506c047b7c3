#ifndef TUNEWRIGHT_EDITOR_WAVEFORM_COMPUTE_PEAKS_H_
#define TUNEWRIGHT_EDITOR_WAVEFORM_COMPUTE_PEAKS_H_

#include <cstdint>
#include <vector>

namespace tw {

// One pixel column of the waveform, in pixels from its channel's centre line (up is positive).
struct PeakColumn {
  int8_t min_left = 0;
  int8_t min_right = 0;
  int8_t max_left = 0;
  int8_t max_right = 0;
  int8_t mean_left = 0;
  int8_t mean_right = 0;
  int8_t rms_left = 0;  // kept for a later display; not drawn
  int8_t rms_right = 0;
};
static_assert(sizeof(PeakColumn) == 8);

// Exact sums over a stretch of 16-bit stereo frames: integers, so that a column made from the
// sums of its parts equals the column made from its samples.
struct PeakStats {
  int16_t min_left = 0;
  int16_t min_right = 0;
  int16_t max_left = 0;
  int16_t max_right = 0;
  int64_t sum_left = 0;
  int64_t sum_right = 0;
  int64_t squares_left = 0;
  int64_t squares_right = 0;

  // Stats of `count` (> 0) interleaved frames.
  static PeakStats Of(const int16_t* frames, int64_t count);
  void Add(const PeakStats& other);
};

// The "Waveform scale" track bar's range.
inline constexpr int kMinWaveformScale = 32;
inline constexpr int kMaxWaveformScale = 128;

// The column of a block of `count` frames whose stats are `stats`; the block's lines start at
// the last frame before it (`previous_left`, `previous_right`), so neighbouring columns join.
PeakColumn MakePeakColumn(const PeakStats& stats, int64_t count, int16_t previous_left,
                          int16_t previous_right, int scale);

// One column per `frames_per_pixel` frames of `pcm` (interleaved 16-bit stereo,
// `frame_count` frames); the last block holds what remains. The result has
// frame_count / frames_per_pixel + 1 elements: when the frames divide evenly the last one is
// a spare, left zero. A full-scale sample reaches `scale` pixels (at most 127). Empty when
// frames_per_pixel or frame_count is not positive.
std::vector<PeakColumn> ComputePeaks(const int16_t* pcm, int64_t frames_per_pixel,
                                     int64_t frame_count, int scale);

}  // namespace tw

#endif  // TUNEWRIGHT_EDITOR_WAVEFORM_COMPUTE_PEAKS_H_
