/*
 * Holds the decoded stereo samples, their peak pyramid and a progress count per chunk. A loader
 * thread writes a chunk, then PublishChunk builds its base columns and release-stores the count.
 * Readers acquire the counts and read only published frames, and the upper pyramid levels are used
 * only after Finish sets the complete flag.
 */
#include "editor/waveform/song_samples.h"

#include <algorithm>

namespace tw {

// Members are initialised in declaration order, so frames_ is already clamped when samples_ and
// chunk_done_ are sized from it.
SongSamples::SongSamples(int64_t frames, int sample_rate)
    : frames_(std::max<int64_t>(frames, 0)),
      sample_rate_(sample_rate),
      // Not zeroed: the loader writes every frame, and zeroing 200 MB would delay the first
      // picture.
      samples_(std::make_unique_for_overwrite<int16_t[]>(static_cast<size_t>(2 * frames_))),
      chunk_done_(static_cast<size_t>((frames_ + kChunkFrames - 1) / kChunkFrames)) {
  pyramid_.Reset(frames_);
}

int64_t SongSamples::ChunkEnd(int chunk) const {
  return std::min(ChunkBegin(chunk) + kChunkFrames, frames_);
}

int64_t SongSamples::DecodedFrames() const {
  int64_t total = 0;
  for (const auto& done : chunk_done_) total += done.load(std::memory_order_acquire);
  return total;
}

bool SongSamples::IsDecoded(int64_t begin, int64_t end) const {
  begin = std::max<int64_t>(begin, 0);
  end = std::min(end, frames_);
  if (Complete()) return true;
  // Walks chunk by chunk: with chunk 0 published to frame 1000, [500, 900) is decoded and [500,
  // 1500) is not; an empty range gives true.
  for (int64_t f = begin; f < end;) {
    const int chunk = static_cast<int>(f / kChunkFrames);
    const int64_t published =
        ChunkBegin(chunk) + chunk_done_[static_cast<size_t>(chunk)].load(std::memory_order_acquire);
    const int64_t need = std::min(end, ChunkEnd(chunk));
    if (published < need) return false;
    f = need;
  }
  return true;
}

size_t SongSamples::MemoryBytes() const {
  return static_cast<size_t>(2 * frames_) * sizeof(int16_t) + pyramid_.MemoryBytes() +
         chunk_done_.size() * sizeof(chunk_done_[0]);
}

std::vector<PeakColumn> SongSamples::ViewPeaks(int64_t first, int64_t count,
                                               int64_t frames_per_pixel, int scale) const {
  first = std::clamp<int64_t>(first, 0, frames_);
  count = std::clamp<int64_t>(count, 0, frames_ - first);
  if (frames_per_pixel <= 0 || count <= 0) return {};
  const bool complete = Complete();
  const int16_t* view = samples_.get() + 2 * first;
  // A fine view has fewer frames than its columns would read from the pyramid.
  if (complete && frames_per_pixel < PeakPyramid::kBaseFrames) {
    return ComputePeaks(view, frames_per_pixel, count, scale);
  }
  // Sized as ComputePeaks sizes its result, so both paths give the same number of columns.
  std::vector<PeakColumn> peaks(static_cast<size_t>(count / frames_per_pixel + 1));
  size_t column = 0;
  for (int64_t begin = first; begin < first + count; begin += frames_per_pixel, ++column) {
    const int64_t end = std::min(begin + frames_per_pixel, first + count);
    // The view's first column starts its lines from 0, every other from the frame before it.
    const int64_t previous = begin == first ? begin : begin - 1;
    // An undecoded column stays zero; while loading only the base level is read, since the upper
    // levels exist only after Finish.
    if (!complete && !IsDecoded(previous, end)) continue;
    const int16_t left = begin == first ? 0 : samples_[static_cast<size_t>(2 * previous)];
    const int16_t right = begin == first ? 0 : samples_[static_cast<size_t>(2 * previous + 1)];
    peaks[column] = MakePeakColumn(pyramid_.Range(samples_.get(), begin, end, complete),
                                   end - begin, left, right, scale);
  }
  return peaks;
}

void SongSamples::PublishChunk(int chunk, int64_t done) {
  std::atomic<int64_t>& published = chunk_done_[static_cast<size_t>(chunk)];
  const int64_t before = published.load(std::memory_order_relaxed);
  // A relaxed load is enough, as only this chunk's writer stores the count; a repeated or smaller
  // count builds nothing.
  if (done <= before) return;
  pyramid_.BuildBase(samples_.get(), ChunkBegin(chunk) + before, done - before);
  // Stored after the base columns are built, so a reader that sees the count also sees those
  // columns.
  published.store(done, std::memory_order_release);
}

void SongSamples::Finish() {
  // Upper levels first, so a reader that sees Complete() finds them whole.
  pyramid_.BuildUpperLevels();
  complete_.store(true, std::memory_order_release);
}

}  // namespace tw
