// The changing calls as the mixing thread carries them out, and their preview on the calling
// thread when they are queued.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/engine_command.h"
#include "engine/stream.h"

namespace tw::engine {
namespace {

// Gives a Stream only when the type tag says stream; a null object or a mixer gives null, so
// callers can test the result to pick the case.
Stream* AsStream(ChannelObject* object) {
  return object && object->type() == ChannelObject::Type::kStream ? static_cast<Stream*>(object)
                                                                  : nullptr;
}

Mixer* AsMixer(ChannelObject* object) {
  return object && object->type() == ChannelObject::Type::kMixer ? static_cast<Mixer*>(object)
                                                                 : nullptr;
}

// The mixer whose play state a channel's Play, Pause and Stop drive: a mixer itself, or a
// playable stream's own bus.
Mixer* TransportOf(ChannelObject* object) {
  if (Mixer* mixer = AsMixer(object)) return mixer;
  if (Stream* stream = AsStream(object)) return stream->bus.get();
  return nullptr;
}

// A stream's ramps run in its own frames, a mixer's in output frames.
RampClock ClockOf(ChannelObject* object) {
  if (Stream* stream = AsStream(object)) return stream->Clock();
  return RampClock{};
}

// Rejects NaN, infinities and negative levels; zero (silence) and levels above 1 pass.
bool ValidVolume(float v) { return std::isfinite(v) && v >= 0.0f; }

// Checks a command against its target's type before Preview or Apply acts on it, so the casts in
// their switches cannot be null. A mixer's position may only be set to frame 0; a rate must lie in
// (0, Stream::kMaxRate], NaN failing both comparisons; transport needs a mixer or a stream with a
// bus; sources go to mixers and syncs to streams, and an added sync needs a callback.
bool Valid(ChannelObject* object, const Command& c) {
  using Op = Command::Op;
  switch (c.op) {
    case Op::kSetPosition:
      return AsStream(object) || (AsMixer(object) && c.frame == 0);
    case Op::kSetRate:
      return AsStream(object) && c.rate > 0.0 && c.rate <= Stream::kMaxRate;
    case Op::kSetVolume:
      return ValidVolume(c.volume);
    case Op::kPlay:
    case Op::kPause:
    case Op::kStop:
      return TransportOf(object) != nullptr;
    case Op::kAddSource:
    case Op::kRemoveSource:
      return AsMixer(object) != nullptr;
    case Op::kAddSync:
    case Op::kRemoveSync:
      return AsStream(object) != nullptr && (c.op == Op::kRemoveSync || c.sync.fn != nullptr);
    default:
      // kFree, kRegisterTopLevel and the effect ops only need an object.
      return object != nullptr;
  }
}

}  // namespace

// Updates the shown_* values that Read gives non-mixing threads, so a query right after queueing
// already sees the change. Example: a stream 1000 frames long given frame 1500 shows 1000, given
// -5 shows 0.
bool Engine::Preview(ChannelObject* object, const Command& c) const {
  using Op = Command::Op;
  if (!Valid(object, c)) return false;
  switch (c.op) {
    case Op::kSetPosition: {
      int64_t frame = c.frame;
      if (Stream* s = AsStream(object)) frame = std::clamp<int64_t>(frame, 0, s->LengthFrames());
      object->shown_position.store(frame);
      break;
    }
    case Op::kSetRate:
      object->shown_rate.store(c.rate);
      break;
    case Op::kPlay:
      object->shown_state.store(static_cast<int>(PlayState::kPlaying));
      if (c.restart) object->shown_position.store(0);
      break;
    case Op::kPause:
      // As in Apply, pause only takes effect from playing; a stopped channel stays shown as
      // stopped.
      if (object->shown_state.load() == static_cast<int>(PlayState::kPlaying)) {
        object->shown_state.store(static_cast<int>(PlayState::kPaused));
      }
      break;
    case Op::kStop:
      object->shown_state.store(static_cast<int>(PlayState::kStopped));
      break;
    default:
      break;
  }
  return true;
}

// The target is looked up again here, and a freed or dead one makes the command fail without
// effect.
bool Engine::Apply(const Command& c) {
  using Op = Command::Op;
  ChannelObject* object = table_.Lookup(c.target);
  if (!object || object->dead || !Valid(object, c)) return false;
  bool ok = true;
  switch (c.op) {
    case Op::kFree:
      FreeLocked(object);
      // Returns before publishing, since the object has just been freed.
      return true;
    case Op::kRegisterTopLevel:
      if (Mixer* mixer = TransportOf(object)) RegisterTopLevelLocked(mixer);
      break;
    case Op::kSetPosition:
      if (Stream* s = AsStream(object)) {
        s->SetPosition(c.frame);
      } else {
        AsMixer(object)->position = 0;
      }
      break;
    case Op::kSetRate:
      ok = AsStream(object)->SetRate(c.rate);
      break;
    case Op::kSetVolume:
      object->volume = c.volume;
      break;
    case Op::kPlay: {
      Mixer* transport = TransportOf(object);
      if (Stream* s = AsStream(object)) {
        // An ended stream is rewound even without restart, so Play after the end starts over; a
        // mixer keeps its position unless restart is set.
        if (c.restart || s->Ended()) s->SetPosition(0);
      } else if (c.restart) {
        transport->position = 0;
      }
      transport->state = PlayState::kPlaying;
      break;
    }
    case Op::kPause: {
      Mixer* transport = TransportOf(object);
      if (transport->state == PlayState::kPlaying) transport->state = PlayState::kPaused;
      break;
    }
    case Op::kStop:
      TransportOf(object)->state = PlayState::kStopped;
      break;
    case Op::kAddSource: {
      // The source must be a live decode stream; a playable stream cannot be added to a mixer.
      Stream* source = AsStream(table_.Lookup(c.other));
      ok = source && !source->dead && source->kind() == StreamKind::kDecode &&
           AsMixer(object)->AddSource(source);
      break;
    }
    case Op::kRemoveSource: {
      Stream* source = AsStream(table_.Lookup(c.other));
      ok = source && !source->dead && AsMixer(object)->RemoveSource(source);
      // A removed source is freed as well, so its handle stops working.
      if (ok) FreeLocked(source);
      break;
    }
    case Op::kAddSync:
      ok = AsStream(object)->syncs.Add(c.sync);
      break;
    case Op::kRemoveSync:
      ok = AsStream(object)->syncs.Remove(c.id);
      break;
    case Op::kAddVolumeEffect:
      ok = object->effects.AddVolume(c.id, c.ramp, ClockOf(object));
      break;
    case Op::kSetVolumeEffect:
      ok = object->effects.SetVolume(c.id, c.ramp, ClockOf(object));
      break;
    case Op::kAddHighPass:
      ok = object->effects.AddHighPass(c.id, c.high_pass);
      break;
    case Op::kAddDynamicAmp:
      ok = object->effects.AddDynamicAmp(c.id, c.dynamic_amp);
      break;
    case Op::kRemoveEffect:
      ok = object->effects.Remove(c.id);
      break;
  }
  // Only commands not marked queued publish the object's new values here.
  if (!c.queued) PublishLocked(object);
  return ok;
}

}  // namespace tw::engine
