#include "audio/beat_lock.h"

#include <QStringList>

#include "data/marker_text.h"

namespace tw {
namespace {

// Below this a beat interval is a marking slip, not a tempo (it would be over 10000 BPM).
constexpr float kMinBeatInterval = 0.005f;

bool HasLoop(const LeadSection& lead) { return lead.loop_start > 0 && lead.loop_end > 0; }

}  // namespace

engine::Frames StreamFrame(const engine::Engine& engine, engine::Channel stream, float seconds) {
  return engine::ToFrames(engine.SecondsToBytes(stream, engine::Seconds(seconds)));
}

SectionBeats ReadSectionBeats(const QString& normalised) {
  const QStringList lines = normalised.split('\n');
  SectionBeats beats{};
  for (int k = 0; k < kSectionBeats; ++k) {
    beats[k] = k < lines.size() ? MarkerSeconds(lines.at(k)) : 0.0f;
  }
  return beats;
}

void BeatLock::Reset() {
  beat_count_ = 0;
  last_interval_ = 0;
  deferred_ = false;
}

std::optional<double> BeatLock::Beat(engine::Engine& engine, const LeadSection& lead,
                                     const SectionBeats& follower, int64_t user,
                                     engine::SyncFn on_beat, void* context) {
  const int pass = static_cast<int>(user >> 32);
  // A beat that lies in a later pass of the loop than the one playing comes back when the
  // loop jumps (LoopJumped arms it again).
  if (HasLoop(lead) && pass > lead.loop_pass) {
    deferred_ = true;
    return std::nullopt;
  }
  const SectionBeats& beats = *lead.beats;
  const int k = beat_count_;
  const float ic = beats[k + 1] - beats[k];
  const float in = follower[k + 1] - follower[k];
  // Two equal beats (or nearly so, or out of order) have no tempo: keep the rate the last beat
  // gave and go on at the next one.
  std::optional<double> ratio;
  float interval = ic;
  if (ic >= kMinBeatInterval) {
    ratio = static_cast<double>(in) / ic;
    last_interval_ = ic;
  } else {
    interval = last_interval_ > 0 ? last_interval_ : lead.length / kSectionBeats;
  }
  if (k < kSectionBeats - 2) {
    ++beat_count_;
    Arm(engine, lead, k + 1, Payload(user), interval, on_beat, context);
  }
  return ratio;
}

void BeatLock::LoopJumped(engine::Engine& engine, const LeadSection& lead, engine::SyncFn on_beat,
                          void* context) {
  if (!deferred_) return;
  deferred_ = false;
  engine.SetPositionSync(lead.stream, pending_frame_, engine::SyncMode::kOnce, on_beat,
                         pending_user_, context);
}

// Arms the beat `k` intervals after the section start, counted in the section's own time: with
// a loop, that time runs through the loop's repeats, so the beat may lie in a later pass.
void BeatLock::Arm(engine::Engine& engine, const LeadSection& lead, int k, int64_t payload,
                   float interval, engine::SyncFn on_beat, void* context) {
  float at = lead.start + static_cast<float>(k) * interval;
  int pass = 0;
  if (HasLoop(lead) && lead.loop_end > lead.loop_start) {
    const float loop = lead.loop_end - lead.loop_start;
    while (at >= lead.loop_end && pass < lead.loop_repeat) {
      at -= loop;
      ++pass;
    }
  }
  pending_frame_ = StreamFrame(engine, lead.stream, at);
  // Irregular beats can put the next beat at or before the frame playing now, where it would
  // never come and the lock would stop for good: it then comes on the next frame.
  if (pass <= lead.loop_pass) {
    const engine::Frames now = engine.Position(lead.stream);
    if (pass < lead.loop_pass || pending_frame_ <= now) {
      pending_frame_ = engine::Frames(now.value + 1);
      pass = lead.loop_pass;
    }
  }
  pending_user_ = User(payload, pass);
  engine.SetPositionSync(lead.stream, pending_frame_, engine::SyncMode::kOnce, on_beat,
                         pending_user_, context);
}

}  // namespace tw
