/*
 * Measures the song's EBU R128 short-term loudness at chosen times and finds the span where it
 * audibly sounds. ShortTermLoudnessAt feeds the audio into one loudness state bit by bit, only up
 * to each requested time, so the times must ascend. FindSoundRange reads only the fine level
 * envelope.
 */
#include "analysis/loudness_curve.h"

#include <ebur128.h>

#include <algorithm>
#include <memory>

namespace tw::analysis {
namespace {

// Default for every output value, so a failed init returns all -70.
constexpr float kSilenceLufs = -70.0f;
constexpr float kAbsoluteFloorDb = -60.0f;
constexpr float kBelowLoudestDb = 40.0f;

struct StateDeleter {
  // ebur128_destroy takes the pointer's address, hence the copy in `state`.
  void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

}  // namespace

std::vector<float> ShortTermLoudnessAt(const MonoAudio& audio, const std::vector<double>& times) {
  std::vector<float> out(times.size(), kSilenceLufs);
  std::unique_ptr<ebur128_state, StateDeleter> state(
      ebur128_init(1, static_cast<unsigned long>(audio.sample_rate), EBUR128_MODE_S));
  if (!state) return out;
  // Frames already fed. A time earlier than one before it feeds nothing and repeats the same
  // window.
  size_t fed = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    const size_t until =
        std::min(audio.frames, static_cast<size_t>(std::max(0.0, times[i]) * audio.sample_rate));
    if (until > fed) {
      ebur128_add_frames_float(state.get(), audio.samples + fed, until - fed);
      fed = until;
    }
    double lufs = kSilenceLufs;
    if (ebur128_loudness_shortterm(state.get(), &lufs) == EBUR128_SUCCESS) {
      out[i] = std::max(kSilenceLufs, static_cast<float>(lufs));
    }
  }
  return out;
}

void FindSoundRange(const OnsetEnvelopes& e, double* first, double* last) {
  *first = *last = 0;
  const std::vector<float>& level = e.fine_level_db;
  if (level.empty()) return;
  // The loudest passages: the 99th percentile, so a single click does not set the bar.
  std::vector<float> sorted = level;
  // With 1000 values, at = 990.
  const size_t at = sorted.size() * 99 / 100;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(at), sorted.end());
  // A loudest passage of -8 dB gives -48; one of -25 dB gives -65, raised to -60.
  const float threshold = std::max(kAbsoluteFloorDb, sorted[at] - kBelowLoudestDb);
  size_t begin = 0;
  while (begin < level.size() && level[begin] < threshold) ++begin;
  size_t end = level.size();
  while (end > begin && level[end - 1] < threshold) --end;
  // Nothing reaches the bar, so both outputs stay 0. Otherwise `last` is the time just after the
  // final loud value.
  if (begin >= end) return;
  *first = FineTime(e, begin);
  *last = FineTime(e, end);
}

}  // namespace tw::analysis
