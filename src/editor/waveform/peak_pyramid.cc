#include "editor/waveform/peak_pyramid.h"

#include <algorithm>

namespace tw {

void PeakPyramid::Reset(int64_t frames) {
  frames_ = std::max<int64_t>(frames, 0);
  // Room for every level up front: readers of the base level run while the upper levels are
  // appended, so the list of levels must never move.
  levels_.clear();
  levels_.reserve(32);
  levels_.assign(
      1, std::vector<PeakStats>(static_cast<size_t>((frames_ + kBaseFrames - 1) / kBaseFrames)));
}

void PeakPyramid::BuildBase(const int16_t* samples, int64_t first_frame, int64_t count) {
  const int64_t end = std::min(first_frame + count, frames_);
  std::vector<PeakStats>& base = levels_[0];
  for (int64_t f = first_frame; f < end; f += kBaseFrames) {
    const int64_t n = std::min(kBaseFrames, frames_ - f);
    base[static_cast<size_t>(f / kBaseFrames)] = PeakStats::Of(samples + 2 * f, n);
  }
}

void PeakPyramid::BuildUpperLevels() {
  levels_.resize(1);
  while (levels_.back().size() > static_cast<size_t>(kFanOut)) {
    const std::vector<PeakStats>& below = levels_.back();
    std::vector<PeakStats> level((below.size() + kFanOut - 1) / kFanOut);
    for (size_t i = 0; i < level.size(); ++i) {
      const size_t first = i * kFanOut;
      level[i] = below[first];
      for (size_t j = first + 1; j < std::min(first + kFanOut, below.size()); ++j) {
        level[i].Add(below[j]);
      }
    }
    levels_.push_back(std::move(level));
  }
}

PeakStats PeakPyramid::Range(const int16_t* samples, int64_t begin, int64_t end,
                             bool use_upper_levels) const {
  // Ragged ends from the samples; only whole base columns in between (the song's last column
  // may be partial, so it is always read from the samples).
  const int64_t first_whole = std::min((begin + kBaseFrames - 1) / kBaseFrames * kBaseFrames, end);
  const int64_t last_whole = std::max(end / kBaseFrames * kBaseFrames, first_whole);
  PeakStats stats;
  bool any = false;
  const auto add = [&](const PeakStats& s) {
    if (any) {
      stats.Add(s);
    } else {
      stats = s;
      any = true;
    }
  };
  if (first_whole > begin) add(PeakStats::Of(samples + 2 * begin, first_whole - begin));
  if (end > last_whole) add(PeakStats::Of(samples + 2 * last_whole, end - last_whole));
  int64_t lo = first_whole / kBaseFrames;
  int64_t hi = last_whole / kBaseFrames;
  const size_t top = use_upper_levels ? levels_.size() - 1 : 0;
  for (size_t level = 0; lo < hi; ++level) {
    const std::vector<PeakStats>& columns = levels_[level];
    if (level == top) {
      for (; lo < hi; ++lo) add(columns[static_cast<size_t>(lo)]);
      break;
    }
    for (; lo < hi && lo % kFanOut != 0; ++lo) add(columns[static_cast<size_t>(lo)]);
    for (; hi > lo && hi % kFanOut != 0; --hi) add(columns[static_cast<size_t>(hi - 1)]);
    lo /= kFanOut;
    hi /= kFanOut;
  }
  return stats;
}

size_t PeakPyramid::MemoryBytes() const {
  size_t bytes = 0;
  for (const auto& level : levels_) bytes += level.capacity() * sizeof(PeakStats);
  return bytes;
}

}  // namespace tw
