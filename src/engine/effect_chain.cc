/*
 * Runs up to kCapacity effects in place in a fixed array, in the order they were added. Each slot
 * holds one kind, chosen by kind, and an id by which SetVolume and Remove find it. Nothing is
 * allocated, and a full chain refuses new effects.
 */
#include "engine/effect_chain.h"

namespace tw::engine {

EffectChain::Slot* EffectChain::Append(uint64_t id, Kind kind) {
  // Full: the Add methods return false and the effect is not added.
  if (count_ >= kCapacity) return nullptr;
  Slot& slot = slots_[count_++];
  // A slot can be reused after Remove, so it is reset before use and keeps no state from an
  // earlier effect.
  slot = Slot{};
  slot.id = id;
  slot.kind = kind;
  return &slot;
}

bool EffectChain::AddVolume(uint64_t id, const VolumeRamp& ramp, const RampClock& clock) {
  Slot* slot = Append(id, Kind::kVolume);
  if (slot) slot->volume.Set(ramp, clock);
  return slot != nullptr;
}

bool EffectChain::AddHighPass(uint64_t id, const HighPassParams& params) {
  Slot* slot = Append(id, Kind::kHighPass);
  if (slot) slot->high_pass.Set(params);
  return slot != nullptr;
}

bool EffectChain::AddDynamicAmp(uint64_t id, const DynamicAmpParams& params) {
  Slot* slot = Append(id, Kind::kDynamicAmp);
  if (slot) slot->dynamic_amp.Set(params);
  return slot != nullptr;
}

bool EffectChain::SetVolume(uint64_t id, const VolumeRamp& ramp, const RampClock& clock) {
  for (int i = 0; i < count_; ++i) {
    // A matching id on a slot of another kind is passed over.
    if (slots_[i].id == id && slots_[i].kind == Kind::kVolume) {
      slots_[i].volume.Set(ramp, clock);
      return true;
    }
  }
  return false;
}

bool EffectChain::Remove(uint64_t id) {
  for (int i = 0; i < count_; ++i) {
    if (slots_[i].id != id) continue;
    // Later slots shift down, so the order is kept; only the first slot with this id is removed.
    for (int j = i + 1; j < count_; ++j) slots_[j - 1] = slots_[j];
    --count_;
    return true;
  }
  return false;
}

void EffectChain::Process(float* stereo, int64_t frames, int64_t ticks_per_frame) {
  // Each effect hears the output of the earlier ones: a dynamic amp added after a volume ramp
  // measures the ramped signal.
  for (int i = 0; i < count_; ++i) {
    Slot& slot = slots_[i];
    switch (slot.kind) {
      case Kind::kVolume:
        // Only the volume ramp follows the clock, so only it gets ticks_per_frame.
        slot.volume.Process(stereo, frames, ticks_per_frame);
        break;
      case Kind::kHighPass:
        slot.high_pass.Process(stereo, frames);
        break;
      case Kind::kDynamicAmp:
        slot.dynamic_amp.Process(stereo, frames);
        break;
    }
  }
}

}  // namespace tw::engine
