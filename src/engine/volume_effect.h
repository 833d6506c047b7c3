#ifndef TUNEWRIGHT_ENGINE_VOLUME_EFFECT_H_
#define TUNEWRIGHT_ENGINE_VOLUME_EFFECT_H_

#include <cstdint>

#include "engine/engine_types.h"
#include "engine/positions.h"
#include "engine/sinc_resampler.h"

namespace tw::engine {

// The clock a channel's ramps run in: a stream's own frames (the frames it consumes from its
// file, whatever rate it plays at), a mixer's output frames. Ticks are 1/kTicksPerFrame of a
// frame, the unit the resampler advances a source by, so a ramp ends exactly at the source frame
// where its duration ends, even while the tempo lock changes the rate on every beat.
struct RampClock {
  static constexpr int64_t kTicksPerFrame = SincResampler::kRateDenominator;

  int frame_rate = kMixRate;  // the channel's own frames per second
  // How far the channel has already moved past the frame the change belongs to (a sync's frame)
  // when the change is made, in ticks.
  int64_t elapsed = 0;
};

// One gain stage with a linear ramp. Several stages on one channel multiply; a new stage starts
// at unity, so a start level of -1 on a new stage ramps from 1.
class VolumeEffect {
 public:
  void Set(const VolumeRamp& ramp, const RampClock& clock);
  float Level() const { return level_; }
  // `ticks_per_frame`: how far the channel's clock moves per output frame.
  void Process(float* stereo, int64_t frames, int64_t ticks_per_frame);

 private:
  float level_ = 1.0f;
  float target_ = 1.0f;
  float start_ = 1.0f;
  int64_t ramp_ticks_ = 0;
  int64_t ramp_done_ = 0;
};

}  // namespace tw::engine

#endif  // TUNEWRIGHT_ENGINE_VOLUME_EFFECT_H_
