// The scheduler's syncs. They run on the mixing thread at the exact frame of their marker, so
// they only change engine state and the scheduler's counters; nothing here waits, allocates or
// reads a file (except the inline preparation of an export, whose pump is no real-time thread).
#include <cmath>

#include "audio/mix_scheduler.h"
#include "playlist/beat_grid.h"

namespace tw {
namespace {

// Every sync marks the scheduler busy while it runs, so the display skips that refresh.
class BusyScope {
 public:
  // A count rather than a flag, so callback_busy() stays true until every running sync has left
  // its scope.
  explicit BusyScope(std::atomic<int>& busy) : busy_(busy) { busy_.fetch_add(1); }
  ~BusyScope() { busy_.fetch_sub(1); }

 private:
  std::atomic<int>& busy_;
};

// Every sync is armed with the scheduler as its context (the `this` passed to SetPositionSync), so
// the cast recovers it.
MixScheduler& Self(const engine::SyncEvent& e) { return *static_cast<MixScheduler*>(e.context); }

// The break's played length, with its loop repeats counted by SectionLength.
float BreakLength(const PlaylistEntry& e) {
  return SectionLength(e.breakstart, e.breakend, e.breakloopstart, e.breakloopend,
                       e.breaklooprepeat);
}

float IntroLength(const PlaylistEntry& e) {
  return SectionLength(e.introstart, e.introend, e.introloopstart, e.introloopend,
                       e.introlooprepeat);
}

// Both loop markers must be positive; a loop with either marker at 0 counts as none.
bool HasBreakLoop(const PlaylistEntry& e) { return e.breakloopstart > 0 && e.breakloopend > 0; }

bool FiltersCurrent(BeatFilter f) { return f == BeatFilter::kCurrent || f == BeatFilter::kBoth; }
bool FiltersNext(BeatFilter f) { return f == BeatFilter::kNext || f == BeatFilter::kBoth; }

}  // namespace

void MixScheduler::OnSkipStart(const engine::SyncEvent& e) {
  BusyScope busy(Self(e).busy_);
  // The sync's `user` holds the frame to skip to.
  e.engine->SetPosition(e.channel, engine::Frames(e.user));
}

void MixScheduler::OnBreakMute(const engine::SyncEvent& e) {
  MixScheduler& self = Self(e);
  BusyScope busy(self.busy_);
  // Silences the sync's stream at once, with no ramp.
  self.SetLevel(e.channel, 0.0f, -1.0f, 0.0);
}

void MixScheduler::OnBreakLoopEnd(const engine::SyncEvent& e) {
  MixScheduler& self = Self(e);
  BusyScope busy(self.busy_);
  // Jumps back to the loop start carried in `user` while passes remain: with breaklooprepeat 2 it
  // jumps at counts 0 and 1, so the loop plays three times. The beat lock is told of each jump so
  // its beat syncs follow the new position.
  if (self.break_loop_count_ < self.Current().entry.breaklooprepeat) {
    e.engine->SetPosition(e.channel, engine::Frames(e.user));
    ++self.break_loop_count_;
    self.beat_lock_.LoopJumped(*e.engine, self.CurrentBreak(), &OnBeat, &self);
  }
}

void MixScheduler::OnPrestart(const engine::SyncEvent& e) {
  MixScheduler& self = Self(e);
  BusyScope busy(self.busy_);
  // A prestart after the next song is already in the mixer does nothing, so the song is added only
  // once.
  if (self.next_added_) return;
  const MixSlot& b = self.Next();
  // Starts the next song introprefix seconds before its intro, at the frequency carried in `user`
  // scaled to the file's rate; BreakStart later places it at introstart itself.
  e.engine->SetPosition(b.stream, self.At(b.stream, b.entry.introstart - b.entry.introprefix));
  e.engine->SetRate(b.stream, self.PlayRate(b, static_cast<double>(e.user)));
  e.engine->AddSource(self.mixer(), b.stream);
  self.next_added_ = true;
  self.mixing_.store(true);
}

void MixScheduler::OnBreakStart(const engine::SyncEvent& e) {
  MixScheduler& self = Self(e);
  BusyScope busy(self.busy_);
  self.BreakStart();
}

void MixScheduler::BreakStart() {
  MixSlot& a = Current();
  MixSlot& b = Next();
  const PlaylistEntry& ae = a.entry;
  const PlaylistEntry& be = b.entry;
  // The overlap ends breakcontinue seconds after the break's end, 25 ms early: breakend 100.0 and
  // breakcontinue 2.0 give 101.975 s.
  const float overlap_end = ae.breakend + ae.breakcontinue - 0.025f;
  engine_.SetPosition(b.stream, At(b.stream, be.introstart));

  float next_level = 1.0f;
  const float current_level = 1.0f;
  const float intro_length = IntroLength(be);
  const float break_length = BreakLength(ae);
  const auto filter = static_cast<BeatFilter>(beat_filter_.load());
  const int cur = current_.load(std::memory_order_relaxed);
  // The beat filter applies only when both the break and the intro have beats; filtering the
  // current song also lowers the next one to 0.9. Handles are kept by slot index, so OverlapEnd
  // removes the same effects.
  if (ae.breakbeats && be.introbeats) {
    if (FiltersCurrent(filter)) {
      filter_fx_[cur] = engine_.AddHighPass(a.stream);
      next_level = 0.9f;
    }
    if (FiltersNext(filter)) filter_fx_[1 - cur] = engine_.AddHighPass(b.stream);
  }
  // Without introfade the next song takes its level at once; with it, it rises from silence over
  // the intro's whole played length, loops included.
  if (!be.introfade) {
    SetLevel(b.stream, next_level, -1.0f, 0.0);
  } else {
    SetLevel(b.stream, next_level, 0.0f, intro_length);
  }
  if (!ae.breakfade) {
    SetLevel(a.stream, current_level, -1.0f, 0.0);
  } else {
    // A break fade takes the current song from full level down to silence over the break's played
    // length.
    SetLevel(a.stream, 0.0f, current_level, break_length);
  }
  // Permanent, so it fires on every pass through that point; OverlapEnd ignores the passes made
  // while break repeats remain.
  engine_.SetPositionSync(a.stream, At(a.stream, overlap_end), engine::SyncMode::kPermanent,
                          &OnOverlapEnd, 0, this);
  // Not prestarted: no prestart asked, a fade-in, or a prestart point the song had passed.
  if (!next_added_) {
    engine_.AddSource(mixer(), b.stream);
    next_added_ = true;
  }
  // Armed when either intro loop marker is nonzero; the sync jumps back to introloopstart, carried
  // in `user` as a frame.
  if (be.introloopstart + be.introloopend > 0) {
    intro_loop_count_ = 0;
    engine_.SetPositionSync(b.stream, At(b.stream, be.introloopend), engine::SyncMode::kPermanent,
                            &OnIntroLoopEnd, At(b.stream, be.introloopstart).value, this);
  }
  mixing_.store(true);
}

void MixScheduler::OnBeat(const engine::SyncEvent& e) {
  MixScheduler& self = Self(e);
  BusyScope busy(self.busy_);
  self.Beat(e);
}

void MixScheduler::Beat(const engine::SyncEvent& e) {
  const MixSlot& b = Next();
  // `user` packs the beat lock's payload, which yields the next song's base frequency; a ratio
  // from the lock scales it, and no ratio leaves the rate unchanged.
  const int64_t frequency = BeatLock::Payload(e.user);
  const std::optional<double> ratio =
      beat_lock_.Beat(engine_, CurrentBreak(), b.intro_beats, e.user, &OnBeat, this);
  if (ratio) engine_.SetRate(b.stream, PlayRate(b, *ratio * static_cast<double>(frequency)));
}

LeadSection MixScheduler::CurrentBreak() {
  const MixSlot& a = Current();
  const PlaylistEntry& ae = a.entry;
  return LeadSection{.stream = a.stream,
                     .start = ae.breakstart,
                     .loop_start = ae.breakloopstart,
                     .loop_end = ae.breakloopend,
                     .loop_repeat = ae.breaklooprepeat,
                     .length = BreakLength(ae),
                     .beats = &a.break_beats,
                     .loop_pass = break_loop_count_};
}

void MixScheduler::OnIntroLoopEnd(const engine::SyncEvent& e) {
  MixScheduler& self = Self(e);
  BusyScope busy(self.busy_);
  // The song whose intro this is: the next one during the transition.
  const MixSlot& b = self.Current().stream == e.channel ? self.Current() : self.Next();
  if (self.intro_loop_count_ < b.entry.introlooprepeat) {
    e.engine->SetPosition(e.channel, engine::Frames(e.user));
    ++self.intro_loop_count_;
  }
}

void MixScheduler::OnOverlapEnd(const engine::SyncEvent& e) {
  MixScheduler& self = Self(e);
  BusyScope busy(self.busy_);
  self.OverlapEnd();
}

void MixScheduler::OverlapEnd() {
  MixSlot& a = Current();
  MixSlot& b = Next();
  const PlaylistEntry& ae = a.entry;
  // While the break loop still has passes to play, reaching the overlap end only ends one pass.
  if (HasBreakLoop(ae) && break_loop_count_ < ae.breaklooprepeat) return;
  const int cur = current_.load(std::memory_order_relaxed);
  if (ae.breakbeats && b.entry.introbeats) {
    const auto filter = static_cast<BeatFilter>(beat_filter_.load());
    // The same condition and filter rule as BreakStart select which effects to remove.
    if (FiltersCurrent(filter)) engine_.RemoveEffect(filter_fx_[cur]);
    if (FiltersNext(filter)) engine_.RemoveEffect(filter_fx_[1 - cur]);
  }
  // Clears both handles so the next transition starts with none.
  filter_fx_ = {};
  engine_.RemoveSource(mixer(), a.stream);
  SetLevel(b.stream, 1.0f, -1.0f, 0.0);
  // The next song leaves the beat lock and returns to its own frequency at the file's rate.
  engine_.SetRate(b.stream, PlayRate(b, static_cast<double>(b.entry.frequency)));
  const int64_t ended_track = ae.track;
  // The mix goes on only if the ended track number is below the entry count and the next slot has
  // a stream: with 5 entries, track 4 hands over and track 5 stops the mix.
  const bool goes_on = ended_track < entry_count_.load() && b.stream;
  // Flips the slot index: the former next slot becomes current, and the old current one is the
  // slot the worker may refill.
  current_.store(1 - cur);
  // At the end of the mix the progress stays on the last song.
  if (goes_on) current_track_.store(b.entry.track);
  if (goes_on) {
    // Its own syncs first: opening the song after it may take longer than the way to its
    // first skip.
    ArmOwnSyncs();
    if (inline_preparation_.load()) {
      PrepareNextSong();
    } else {
      // Posts the current generation as the worker's request and wakes the thread waiting on
      // request_.
      request_.store(generation_.load());
      request_.notify_one();
    }
  } else {
    StopMix(QString());
  }
  mixing_.store(false);
}

void MixScheduler::OnStreamEnd(const engine::SyncEvent& e) {
  MixScheduler& self = Self(e);
  BusyScope busy(self.busy_);
  // Only the current song's end counts; the end of any other stream is ignored.
  if (self.Current().stream != e.channel) return;
  if (self.mixing_.load()) {
    // During a transition the song's end completes the hand-over at once: marking every break
    // repeat as played keeps OverlapEnd from returning early.
    self.break_loop_count_ = static_cast<int>(self.Current().entry.breaklooprepeat);
    self.OverlapEnd();
  } else {
    self.StopMix(QString());
  }
}

void MixScheduler::OnFadeOutStart(const engine::SyncEvent& e) {
  MixScheduler& self = Self(e);
  BusyScope busy(self.busy_);
  const PlaylistEntry& ae = self.Current().entry;
  // The fade lasts one second less than the break's played length, never below zero: a 9 s break
  // fades over 8 s, and a 0.5 s break drops at once.
  self.SetLevel(e.channel, 0.0f, -1.0f, std::max(0.0f, BreakLength(ae) - 1.0f));
  self.fading_.store(true);
}

}  // namespace tw
