#ifndef TUNEWRIGHT_AUDIO_MIX_SCHEDULER_H_
#define TUNEWRIGHT_AUDIO_MIX_SCHEDULER_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include <QString>

#include "audio/beat_lock.h"
#include "audio/mix_host.h"
#include "engine/engine.h"
#include "playlist/playlist_entry.h"

namespace tw {

class Dialogs;

// The message of a song file that is missing ("File does not exist: ") or cannot be decoded.
QString PlayingErrorText(const QString& path);

// Which songs lose their bass drum while two beats would clash.
enum class BeatFilter { kNone, kCurrent, kNext, kBoth };
BeatFilter BeatFilterFromText(const QString& text);

// The most a stored loop repeat counts: the editor offers no more, and a larger stored count
// (a damaged record) would keep a mix, and a render, going without end.
inline constexpr int64_t kMaxLoopRepeat = 31;

// One of the two songs the mix holds: the playlist entry without its tempo columns, its
// stream, and its beat lists as numbers.
struct MixSlot {
  PlaylistEntry entry;
  engine::Channel stream;
  SectionBeats intro_beats{};
  SectionBeats break_beats{};
  // The file's sample rate over the native one: a playback frequency is scaled by it, so that a
  // file not at 44100 Hz keeps its tempo and the beat lock.
  double rate_scale = 1.0;
};

// What a cue or a read of the slots gives the player.
struct MixView {
  bool valid = false;
  MixSlot current;
  PlaylistEntry next;           // empty when the current song is the last
  engine::Channel next_stream;  // prepared ahead, in the mixer only from its transition on
  bool mixing = false;
  bool fading = false;
};

// Plays the playlist as one continuous mix through a mixer: the current song, the next one
// entering over its break, locked to its beat, and the hand-over, all by syncs at the exact
// frame.
//
// Threads. The syncs run on the mixing thread (the output's, or the export's pump). Cueing and
// releasing run on the main thread; they take the render domain for the moment they swap the
// slots (Engine::Exclusive), so no sync ever sees half a cue and no sync ever waits. After a
// hand-over a worker thread opens the song after next (file reading and the exact length scan
// must not stall the mixing thread); it writes only the slot that no armed sync reads, and arms
// the new current song only when that slot is complete. While an export runs, that work is done
// inline, in the sync. The main thread reads the slots through View() under a mutex that the
// mixing thread never takes.
class MixScheduler {
 public:
  MixScheduler(engine::Engine& engine, Playlist& playlist, MixHost& host);
  ~MixScheduler();
  MixScheduler(const MixScheduler&) = delete;
  MixScheduler& operator=(const MixScheduler&) = delete;

  // The mixer the mix plays in. Main thread, with no song cued (after ReleaseSlots).
  void SetMixer(engine::Channel mixer);
  engine::Channel mixer() const { return engine::Channel{mixer_.load()}; }
  // The music folder (`Path_audiofiles`) and the beat filter preference, read at every cue.
  void SetAudioFolder(const QString& folder);
  void SetBeatFilter(BeatFilter filter) { beat_filter_.store(static_cast<int>(filter)); }
  // While set, hand-overs prepare the next song in the sync itself (an export pumps the mixer
  // on its own thread, so nothing waits for real time).
  void SetInlinePreparation(bool on) { inline_preparation_.store(on); }
  // Runs before every song file is opened, on the thread that opens it: tests make opening
  // slow with it. Main thread, before a cue.
  void SetOpenHook(std::function<void(const QString& path)> hook) { open_hook_ = std::move(hook); }

  // Makes playlist row `row` the current song and its successor the next one, and arms the
  // current song. Unless `quiet`, the host shows it as now playing. With the mixer playing,
  // a missing song file stops the transport and shows "Playing error" through `dialogs`.
  // Main thread. False when it stopped the mix for a song that cannot be played.
  bool CueSong(int row, bool quiet, Dialogs& dialogs);
  // Takes both songs out of the mixer and waits until no worker uses the playlist, so that the
  // caller may replace it. Main thread.
  void ReleaseSlots();

  // For the display. Any thread but the mixing thread.
  MixView View() const;
  int64_t CurrentTrack() const { return current_track_.load(); }
  bool mixing() const { return mixing_.load(); }
  bool fading() const { return fading_.load(); }
  bool callback_busy() const { return busy_.load() > 0; }
  // The absolute path of the song the mix stopped at because it could not be played, once.
  QString TakePlayingError();
  // Whether such a song is waiting to be taken. Any thread but the mixing thread.
  bool HasPlayingError() const;
  // The absolute path of a song of the last cue (the current or the next one) that cannot be
  // played: missing, undecodable, or ending before the markers the mix needs. Empty when both
  // can. A cue made while stopped says nothing; Play asks this. Main thread.
  QString UnplayableSong() const;
  // The longest the songs opened since the last cue can play: their whole files with every
  // loop repeat, at their playback frequencies (no slower than half the native one), in output
  // frames. A render past it has gone wrong. Any thread.
  int64_t LongestMixFrames() const { return longest_frames_.load(); }
  // Absolute path of a slot's song.
  QString SongPath(const PlaylistEntry& entry) const;

  // Positions of the current song A's syncs, for the player and the tests.
  static float PrestartPosition(const PlaylistEntry& a, const PlaylistEntry& b, float t);

 private:
  enum class Role { kCurrent, kNext };
  MixSlot& Current() { return slots_[current_.load(std::memory_order_relaxed)]; }
  MixSlot& Next() { return slots_[1 - current_.load(std::memory_order_relaxed)]; }

  // Fills a slot (no engine state touched but a new stream); false when its file is missing,
  // cannot be decoded or ends before the last marker the mix plays (`has_next`: its break),
  // with `error_path` set.
  bool LoadSlot(const PlaylistEntry& entry, bool has_next, MixSlot* slot, QString* error_path);
  // Arms the current song's syncs for a song that plays on from `from`.
  void ArmCurrentSong(engine::Frames from);
  // Its own syncs (skip, mute, break loop, its end), which need no other song: a hand-over arms
  // them at once, before the song after it is opened.
  void ArmOwnSyncs();
  // The syncs that start and lock the next song, once that song is open.
  void ArmTransition(engine::Frames from);
  double PlayRate(const MixSlot& slot, double frequency) const {
    return frequency * slot.rate_scale;
  }
  void PrepareNextSong();
  void WorkerLoop();
  void StopMix(const QString& error_path);
  void SetLevel(engine::Channel channel, float target, float start, double seconds);
  engine::Frames At(engine::Channel stream, float seconds) const;
  // The current song's break, which leads the tempo lock.
  LeadSection CurrentBreak();

  static void OnSkipStart(const engine::SyncEvent& e);
  static void OnBreakMute(const engine::SyncEvent& e);
  static void OnBreakLoopEnd(const engine::SyncEvent& e);
  static void OnPrestart(const engine::SyncEvent& e);
  static void OnBreakStart(const engine::SyncEvent& e);
  static void OnBeat(const engine::SyncEvent& e);
  static void OnIntroLoopEnd(const engine::SyncEvent& e);
  static void OnOverlapEnd(const engine::SyncEvent& e);
  static void OnFadeOutStart(const engine::SyncEvent& e);
  static void OnStreamEnd(const engine::SyncEvent& e);
  void BreakStart();
  void Beat(const engine::SyncEvent& e);
  void OverlapEnd();

  engine::Engine& engine_;
  Playlist& playlist_;
  MixHost& host_;
  std::atomic<uint64_t> mixer_{0};
  std::atomic<int> beat_filter_{static_cast<int>(BeatFilter::kCurrent)};
  std::atomic<bool> inline_preparation_{false};

  // Written by cues (exclusive), the worker (the next slot only) and hand-overs (the index).
  std::array<MixSlot, 2> slots_;
  std::atomic<int> current_{0};
  std::atomic<int64_t> current_track_{0};
  std::atomic<int> entry_count_{0};
  // Mixing-thread state (and a cue's, inside the render domain).
  std::array<engine::Effect, 2> filter_fx_{};
  int break_loop_count_ = 0;
  int intro_loop_count_ = 0;
  bool next_added_ = false;  // the next song is a source of the mixer
  BeatLock beat_lock_;
  std::atomic<bool> mixing_{false};
  std::atomic<bool> fading_{false};
  std::atomic<int> busy_{0};

  // Guards the slots' texts for View() against the worker's writes, and the error path.
  mutable std::mutex view_mutex_;
  QString audio_folder_;
  QString playing_error_;
  QString unplayable_song_;
  std::function<void(const QString&)> open_hook_;
  std::atomic<int64_t> longest_frames_{0};

  // The worker: held while it prepares a song; cues take it first, so they never overlap.
  std::mutex worker_mutex_;
  std::atomic<uint64_t> generation_{1};
  std::atomic<uint64_t> request_{0};
  std::atomic<bool> quit_{false};
  std::thread worker_;
};

}  // namespace tw

#endif  // TUNEWRIGHT_AUDIO_MIX_SCHEDULER_H_
