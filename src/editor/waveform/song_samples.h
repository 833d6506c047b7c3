#ifndef TUNEWRIGHT_EDITOR_WAVEFORM_SONG_SAMPLES_H_
#define TUNEWRIGHT_EDITOR_WAVEFORM_SONG_SAMPLES_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/waveform/compute_peaks.h"
#include "editor/waveform/peak_pyramid.h"

namespace tw {

// The whole decoded song as 16-bit stereo (10.6 MB a minute at 44.1 kHz: 64 MB for 6 minutes,
// 212 MB for 20) with its peak pyramid, filled in chunks by the loader's threads while the
// window already reads it.
//
// Kept whole rather than decoded again on demand: every view whose start is not a column
// boundary needs samples at both ends of each pixel column, and the fine zooms need all of
// theirs, at a cost per zoom step that seeking a compressed file cannot meet.
//
// Threads: the loader writes each chunk from one thread and publishes its progress with a
// release store; readers (any thread) read only what was published. Upper pyramid levels are
// read only once Complete().
class SongSamples {
 public:
  // Chunks are a multiple of the pyramid's base so no base column spans two writers.
  static constexpr int64_t kChunkFrames = 1 << 18;  // about 6 s

  SongSamples(int64_t frames, int sample_rate);
  SongSamples(const SongSamples&) = delete;
  SongSamples& operator=(const SongSamples&) = delete;

  int64_t Frames() const { return frames_; }
  int SampleRate() const { return sample_rate_; }
  // True once every chunk is in and the pyramid is whole.
  bool Complete() const { return complete_.load(std::memory_order_acquire); }
  // Frames published so far, over all chunks.
  int64_t DecodedFrames() const;
  // Whether every frame of [begin, end) has been published.
  bool IsDecoded(int64_t begin, int64_t end) const;
  // Interleaved stereo; read only published stretches while not Complete().
  const int16_t* Data() const { return samples_.get(); }
  size_t MemoryBytes() const;

  // The peak columns of frames [first, first + count) at `frames_per_pixel`, as ComputePeaks
  // gives them for those samples. While loading, columns whose frames are not all in yet are
  // left zero.
  std::vector<PeakColumn> ViewPeaks(int64_t first, int64_t count, int64_t frames_per_pixel,
                                    int scale) const;

  // Writer side (the loader).
  int ChunkCount() const { return static_cast<int>(chunk_done_.size()); }
  int64_t ChunkBegin(int chunk) const { return int64_t{chunk} * kChunkFrames; }
  int64_t ChunkEnd(int chunk) const;
  int16_t* MutableData() { return samples_.get(); }
  // Frames [ChunkBegin(chunk), ChunkBegin(chunk) + done) hold their samples: builds their
  // base columns and publishes them. `done` grows in multiples of the pyramid's base, or
  // reaches the chunk's end.
  void PublishChunk(int chunk, int64_t done);
  // After every chunk is published: builds the upper levels and marks the song complete.
  void Finish();

 private:
  int64_t frames_;
  int sample_rate_;
  std::unique_ptr<int16_t[]> samples_;
  PeakPyramid pyramid_;
  std::vector<std::atomic<int64_t>> chunk_done_;
  std::atomic<bool> complete_{false};
};

}  // namespace tw

#endif  // TUNEWRIGHT_EDITOR_WAVEFORM_SONG_SAMPLES_H_
