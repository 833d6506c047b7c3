/*
 * Peak-following gain control run in fixed steps: Process splits a buffer into steps and
 * ProcessStep picks the next gain from the step's peak. Set cleans the parameters, resets the gain
 * to params.gain and restarts the hold.
 */
#include "engine/dynamic_amp.h"

#include <algorithm>
#include <cmath>

#include "engine/positions.h"

namespace tw::engine {
namespace {

// One step is a millisecond of frames.
constexpr int64_t kStepFrames = kMixRate / 1000;

// NaN, infinity or out of range falls back to the default value.
float Sane(float value, float fallback, float low, float high) {
  return std::isfinite(value) && value >= low && value <= high ? value : fallback;
}

}  // namespace

void DynamicAmp::Set(const DynamicAmpParams& params) {
  const DynamicAmpParams defaults;
  params_.target = Sane(params.target, defaults.target, 0.001f, 1.0f);
  // Bounded by the cleaned target, so target / quiet is at least 1.
  params_.quiet = Sane(params.quiet, defaults.quiet, 0.0001f, params_.target);
  params_.rate = Sane(params.rate, defaults.rate, 0.0f, 1.0f);
  params_.gain = Sane(params.gain, defaults.gain, 0.0f, 1000.0f);
  params_.delay_seconds = std::isfinite(params.delay_seconds) && params.delay_seconds >= 0
                              ? params.delay_seconds
                              : defaults.delay_seconds;
  // Target 0.5 and quiet 0.01 cap the gain at 50; a larger starting gain raises the cap to itself.
  max_gain_ = std::max(params_.target / params_.quiet, params_.gain);
  gain_ = params_.gain;
  hold_frames_ = std::llround(params_.delay_seconds * kMixRate);
  hold_left_ = hold_frames_;
}

void DynamicAmp::Process(float* stereo, int64_t frames) {
  for (int64_t done = 0; done < frames;) {
    // The last step of a buffer may be shorter than a millisecond.
    const int64_t n = std::min(kStepFrames, frames - done);
    ProcessStep(stereo + 2 * done, n);
    done += n;
  }
}

void DynamicAmp::ProcessStep(float* stereo, int64_t frames) {
  float peak = 0.0f;
  for (int64_t i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::abs(stereo[i]));
  float next = gain_;
  if (peak * gain_ > params_.target) {
    // Peak 0.8, gain 1, target 0.5: next becomes 0.625 and gain_ takes it now, so the ramp below
    // is flat at 0.625.
    next = params_.target / peak;
    gain_ = next;  // drop at once for the whole step
    hold_left_ = hold_frames_;
  } else if (peak >= params_.quiet) {
    if (hold_left_ > 0) {
      // The hold counts down only on audible steps; silent steps keep it where it is.
      hold_left_ -= frames;
    } else {
      const float wanted = std::min(params_.target / peak, max_gain_);
      // Gain 1, wanted 2, rate 0.01 gives 1.01 for this step.
      if (wanted > gain_) next = gain_ + (wanted - gain_) * params_.rate;
    }
  }
  // The ramp reaches next on the step's last frame.
  const float step = (next - gain_) / static_cast<float>(frames);
  for (int64_t i = 0; i < frames; ++i) {
    const float g = gain_ + step * static_cast<float>(i + 1);
    stereo[2 * i] *= g;
    stereo[2 * i + 1] *= g;
  }
  gain_ = next;
}

}  // namespace tw::engine
