#ifndef TUNEWRIGHT_AUDIO_BEAT_LOCK_H_
#define TUNEWRIGHT_AUDIO_BEAT_LOCK_H_

#include <array>
#include <cstdint>
#include <optional>

#include <QString>

#include "engine/engine.h"
#include "playlist/beat_grid.h"

namespace tw {

// 32 beat times of a section, in seconds, loop passes included in their steps.
using SectionBeats = std::array<float, kSectionBeats>;
// The frame of a stream at `seconds` of it.
engine::Frames StreamFrame(const engine::Engine& engine, engine::Channel stream, float seconds);

// The numbers of a normalised beat list (NormaliseBeatList); a missing line reads as 0.
SectionBeats ReadSectionBeats(const QString& normalised);

// The section whose beats lead the lock: the current song's break in a transition, the song's
// section in the beat sync test.
struct LeadSection {
  engine::Channel stream;
  float start = 0;
  float loop_start = 0;
  float loop_end = 0;
  int64_t loop_repeat = 0;
  float length = 0;  // with its loop repeats
  const SectionBeats* beats = nullptr;
  // Loop jumps the stream has made so far in this section.
  int loop_pass = 0;
};

// The tempo lock of a transition: at each beat of the leading section, the following track (the
// next song's intro, or the beat sync test's clicks) gets the rate that makes its next beat last
// as long as the leading one. A beat sync on the leading stream runs Beat(), which arms the
// next one: 31 adjustments, at the section start and at 30 further beats, each `interval` after
// the one before in the section's own time, which runs through the loop's repeats.
//
// Threads: the mixing thread, inside the leading stream's syncs (Reset also before the first
// beat is armed, with the render domain held). Nothing here waits or allocates.
class BeatLock {
 public:
  // The user value of the first beat sync, armed by the owner at the section start.
  static int64_t FirstUser(int64_t payload) { return User(payload, 0); }
  // What the owner put in a beat sync's user value (a frequency, say).
  static int64_t Payload(int64_t user) { return user & 0xffffffff; }

  void Reset();
  // At a beat sync (`user` its user value): the following track's new rate as a factor of its
  // playback at the leading song's speed (its beat interval over the leading one), or nothing
  // when this beat keeps the rate. Arms the next beat sync with `on_beat` and `context`.
  std::optional<double> Beat(engine::Engine& engine, const LeadSection& lead,
                             const SectionBeats& follower, int64_t user, engine::SyncFn on_beat,
                             void* context);
  // After the leading section's loop jumped back (`lead.loop_pass` counts the jump): a beat
  // that waited for this pass is armed again.
  void LoopJumped(engine::Engine& engine, const LeadSection& lead, engine::SyncFn on_beat,
                  void* context);

 private:
  static int64_t User(int64_t payload, int pass) {
    return (static_cast<int64_t>(pass) << 32) | (payload & 0xffffffff);
  }
  void Arm(engine::Engine& engine, const LeadSection& lead, int k, int64_t payload, float interval,
           engine::SyncFn on_beat, void* context);

  int beat_count_ = 0;
  float last_interval_ = 0;
  bool deferred_ = false;
  engine::Frames pending_frame_;
  int64_t pending_user_ = 0;
};

}  // namespace tw

#endif  // TUNEWRIGHT_AUDIO_BEAT_LOCK_H_
