#ifndef TUNEWRIGHT_EDITOR_WAVEFORM_PEAK_PYRAMID_H_
#define TUNEWRIGHT_EDITOR_WAVEFORM_PEAK_PYRAMID_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/waveform/compute_peaks.h"

namespace tw {

// Exact stats of every kBaseFrames-frame column of a song, and coarser levels of kFanOut
// columns each, so that the stats of any stretch cost two short sample scans plus a few
// columns per level instead of a pass over all its frames: a full-length view of a long song
// is reduced in a few milliseconds, and every zoom step of it too.
//
// Cost: 40 bytes per 256 frames, plus a third for the upper levels: 0.55 MB for a minute of
// 44.1 kHz audio, 3.3 MB for 6 minutes, 11 MB for 20 (the samples themselves take 10.6 MB
// a minute).
class PeakPyramid {
 public:
  static constexpr int64_t kBaseFrames = 256;
  static constexpr int64_t kFanOut = 4;

  // Sizes the base level for `frames` frames; every column zero until built.
  void Reset(int64_t frames);
  int64_t Frames() const { return frames_; }

  // Builds the base columns that lie in [first_frame, first_frame + count) of `samples` (the
  // whole song, interleaved stereo). `first_frame` is a multiple of kBaseFrames and the
  // stretch ends on one or at the song's end. Separate stretches may be built from separate
  // threads.
  void BuildBase(const int16_t* samples, int64_t first_frame, int64_t count);
  // Builds the coarser levels from a complete base level.
  void BuildUpperLevels();
  bool HasUpperLevels() const { return levels_.size() > 1; }

  // The exact stats of frames [begin, end) (begin < end), read from `samples` at the ragged
  // ends and from the columns in between. `use_upper_levels` is false while the upper levels
  // are not built yet.
  PeakStats Range(const int16_t* samples, int64_t begin, int64_t end, bool use_upper_levels) const;

  size_t MemoryBytes() const;

 private:
  int64_t frames_ = 0;
  std::vector<std::vector<PeakStats>> levels_;  // levels_[0] is the base
};

}  // namespace tw

#endif  // TUNEWRIGHT_EDITOR_WAVEFORM_PEAK_PYRAMID_H_
