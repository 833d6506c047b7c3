#ifndef TUNEWRIGHT_AUDIO_BEAT_SYNC_TEST_H_
#define TUNEWRIGHT_AUDIO_BEAT_SYNC_TEST_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include <QString>

#include "audio/beat_lock.h"
#include "audio/beat_test_display.h"
#include "data/song_record.h"
#include "engine/engine.h"

namespace tw {

// Plays the intro or the break of the record open in the editor through a mixer (TestMixer),
// with a click track over it that is tuned at every beat of the section by the tempo lock of a
// transition: the section leads as the current song's break does, the clicks follow as the next
// song's intro. When the section's markers, loop and beat list are right, the clicks stay on
// its beats to its end. It reads the record only.
//
// The song starts 5 ms before the section, so that the section start is a frame it plays
// through; the clicks join there, their first beat on the section's first (started with the
// song, as in the older rule, they would run 5 ms early from start to end). At each beat the
// lock re-tunes them; the loop jumps back as often as its repeat count says; at the section end
// the test stops itself.
//
// Threads. Start, Stop, SetBeatVolume and the ticks: main thread. The beat, loop and end syncs
// run on the mixing thread; they touch only the engine, the lock and the counters, which the
// main thread changes only inside the render domain (Engine::Exclusive), so no sync sees half
// a start. The section end reaches the window through an atomic that its tick drains.
class BeatSyncTest {
 public:
  // `mixer`: a playing mixer (TestMixer), or a decoding one that a test renders; `beats_file`:
  // the click track, 32 beats spaced evenly over its whole length.
  BeatSyncTest(engine::Engine& engine, engine::Channel mixer, const QString& beats_file,
               const SongRecord& record);
  ~BeatSyncTest();
  BeatSyncTest(const BeatSyncTest&) = delete;
  BeatSyncTest& operator=(const BeatSyncTest&) = delete;

  // Play of a section's frame: stops what plays (both frames' displays reset) and starts this
  // section; its timer runs from now on. False, with nothing playing, when the song or the
  // click track cannot be opened or the section is empty.
  bool Start(TestSection section);
  // Stop of a section's frame: ends whatever test plays and resets this section's display;
  // harmless when nothing plays.
  void Stop(TestSection section);
  // The volume slider: 0 to 150 per cent of the clicks' level; the song keeps its own.
  void SetBeatVolume(int percent);

  // A section's display timer, every 100 ms at `now_ms`: false once the test of that section
  // has ended at its section end (its display reset, its timer to be stopped).
  bool Tick(TestSection section, int64_t now_ms);
  bool TimerRunning(TestSection section) const { return timers_[Index(section)]; }
  const BeatTestDisplay& Display(TestSection section) const { return displays_[Index(section)]; }

  // The section playing now (none after its end, Stop or a failed Start). Main thread.
  std::optional<TestSection> Playing() const;
  // The streams of the running test, for the tests.
  engine::Channel song_stream() const { return song_; }
  engine::Channel click_stream() const { return click_; }

 private:
  static int Index(TestSection s) { return s == TestSection::kIntro ? 0 : 1; }
  // Ends the running test; with the render domain held or inside a sync.
  void Halt();
  LeadSection Lead();

  static void OnBeat(const engine::SyncEvent& e);
  static void OnLoopEnd(const engine::SyncEvent& e);
  static void OnSectionEnd(const engine::SyncEvent& e);

  engine::Engine& engine_;
  engine::Channel mixer_;
  QString beats_file_;
  SongRecord record_;
  float volume_ = 0.75f;
  std::array<BeatTestDisplay, 2> displays_;
  std::array<bool, 2> timers_{};

  // Written by the main thread inside the render domain, read by the syncs.
  engine::Channel song_;
  engine::Channel click_;
  TestedSection section_;
  SectionBeats song_beats_{};
  SectionBeats click_beats_{};
  double click_rate_scale_ = 1.0;
  BeatLock lock_;
  int loop_pass_ = 0;
  bool click_added_ = false;
  std::atomic<int> playing_{-1};  // the section's index, -1 when idle
  std::atomic<bool> ended_{false};
};

}  // namespace tw

#endif  // TUNEWRIGHT_AUDIO_BEAT_SYNC_TEST_H_
