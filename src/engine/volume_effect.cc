#include "engine/volume_effect.h"

#include <algorithm>
#include <cmath>

namespace tw::engine {
namespace {

// Keeps a ramp's length in ticks, and its progress past it, inside 64 bits (about 24 days at
// 44100 Hz): longer than any mix.
constexpr double kMaxRampFrames = 9.0e10;

}  // namespace

void VolumeEffect::Set(const VolumeRamp& ramp, const RampClock& clock) {
  start_ = ramp.start < 0.0f ? level_ : ramp.start;
  target_ = ramp.target;
  const double frames = std::isfinite(ramp.seconds) ? ramp.seconds * clock.frame_rate : 0.0;
  ramp_ticks_ =
      frames > 0.0 ? std::llround(std::min(frames, kMaxRampFrames)) * RampClock::kTicksPerFrame : 0;
  ramp_done_ = std::max<int64_t>(0, clock.elapsed);
  level_ = ramp_done_ < ramp_ticks_ ? start_ : target_;
}

void VolumeEffect::Process(float* stereo, int64_t frames, int64_t ticks_per_frame) {
  int64_t i = 0;
  if (ramp_done_ < ramp_ticks_) {
    // The level is computed from the ramp's start for every frame, so a long ramp does not
    // accumulate rounding and ends exactly on its target.
    const double span = static_cast<double>(target_) - start_;
    const double inv = 1.0 / static_cast<double>(ramp_ticks_);
    for (; i < frames && ramp_done_ < ramp_ticks_; ++i, ramp_done_ += ticks_per_frame) {
      level_ = static_cast<float>(start_ + span * (static_cast<double>(ramp_done_) * inv));
      stereo[2 * i] *= level_;
      stereo[2 * i + 1] *= level_;
    }
    if (ramp_done_ >= ramp_ticks_) level_ = target_;
  }
  if (level_ == 1.0f) return;
  for (; i < frames; ++i) {
    stereo[2 * i] *= level_;
    stereo[2 * i + 1] *= level_;
  }
}

}  // namespace tw::engine
