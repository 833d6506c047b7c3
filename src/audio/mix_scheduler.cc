#include "audio/mix_scheduler.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "data/dialogs.h"
#include "playlist/beat_grid.h"
#include "playlist/playlist_files.h"

namespace tw {
namespace {

// A repeat beyond the editor's range is taken at its limit; the beat grid stretched over the
// stored count is drawn again over the repeats that will play.
void BoundLoopRepeats(PlaylistEntry* e) {
  auto bound = [](int64_t* repeat) {
    const int64_t stored = *repeat;
    *repeat = std::clamp<int64_t>(stored, 0, kMaxLoopRepeat);
    return *repeat != stored;
  };
  if (bound(&e->introlooprepeat)) {
    e->introbeatlist =
        NormaliseBeatList("", e->introstart, e->introend,
                          SectionLoop{e->introloopstart, e->introloopend, e->introlooprepeat});
  }
  if (bound(&e->breaklooprepeat)) {
    e->breakbeatlist =
        NormaliseBeatList("", e->breakstart, e->breakend,
                          SectionLoop{e->breakloopstart, e->breakloopend, e->breaklooprepeat});
  }
}

// The last song position the mix plays on its own clock: the intro end (a song entering over
// another's break hands over there), and the break end when another song follows. Less a
// millisecond: a marker set on the file's last frame reads back a little past it.
float LastNeededMarker(const PlaylistEntry& e, bool has_next) {
  float last = e.introend;
  if (has_next) last = std::max({last, e.breakstart, e.breakend});
  return last - 0.001f;
}

// The most a song can sound: its whole file with every loop repeat, played no slower than
// half its own tempo (a slower frequency is no playlist's).
int64_t LongestPlayFrames(const PlaylistEntry& e, double file_seconds) {
  auto extra = [](float start, float end, int64_t repeat) {
    return start + end > 0 ? std::max(0.0f, end - start) * static_cast<double>(repeat) : 0.0;
  };
  const double seconds = file_seconds + extra(e.introloopstart, e.introloopend, e.introlooprepeat) +
                         extra(e.breakloopstart, e.breakloopend, e.breaklooprepeat);
  const double frequency =
      std::max(static_cast<double>(e.frequency), static_cast<double>(kNativeFrequency) / 2);
  return static_cast<int64_t>(seconds * static_cast<double>(kNativeFrequency) / frequency *
                              engine::kMixRate);
}

}  // namespace

BeatFilter BeatFilterFromText(const QString& text) {
  if (text == "Current song") return BeatFilter::kCurrent;
  if (text == "Next song") return BeatFilter::kNext;
  if (text == "Both songs") return BeatFilter::kBoth;
  return BeatFilter::kNone;
}

MixScheduler::MixScheduler(engine::Engine& engine, Playlist& playlist, MixHost& host)
    : engine_(engine), playlist_(playlist), host_(host) {
  worker_ = std::thread([this] { WorkerLoop(); });
}

MixScheduler::~MixScheduler() {
  quit_.store(true);
  request_.store(~uint64_t{0});
  request_.notify_one();
  worker_.join();
}

void MixScheduler::SetMixer(engine::Channel mixer) { mixer_.store(mixer.value); }

void MixScheduler::SetAudioFolder(const QString& folder) {
  std::lock_guard<std::mutex> worker(worker_mutex_);
  std::lock_guard<std::mutex> lock(view_mutex_);
  audio_folder_ = folder;
}

QString MixScheduler::SongPath(const PlaylistEntry& entry) const {
  return audio_folder_ + NativePath(entry.filename);
}

QString MixScheduler::TakePlayingError() {
  std::lock_guard<std::mutex> lock(view_mutex_);
  QString error;
  error.swap(playing_error_);
  return error;
}

bool MixScheduler::HasPlayingError() const {
  std::lock_guard<std::mutex> lock(view_mutex_);
  return !playing_error_.isEmpty();
}

MixView MixScheduler::View() const {
  std::lock_guard<std::mutex> lock(view_mutex_);
  MixView view;
  const int current = current_.load();
  view.valid = slots_[current].entry.track > 0;
  view.current = slots_[current];
  view.next = slots_[1 - current].entry;
  view.next_stream = slots_[1 - current].stream;
  view.mixing = mixing_.load();
  view.fading = fading_.load();
  return view;
}

bool MixScheduler::LoadSlot(const PlaylistEntry& entry, bool has_next, MixSlot* slot,
                            QString* error_path) {
  slot->entry = entry;
  slot->entry.id.clear();
  slot->entry.bpm = slot->entry.playbackbpm = 0;
  slot->entry.pitch.clear();
  BoundLoopRepeats(&slot->entry);
  slot->intro_beats = ReadSectionBeats(slot->entry.introbeatlist);
  slot->break_beats = ReadSectionBeats(slot->entry.breakbeatlist);
  const QString path = SongPath(entry);
  slot->stream = {};
  if (open_hook_) open_hook_(path);
  if (QFileInfo(path).isFile()) {
    slot->stream =
        engine_.CreateStream(QFile::encodeName(path).toStdString(), engine::StreamKind::kDecode);
  }
  // A file that ends before the markers the mix needs would end the song where no sync waits
  // for it: the mix would fall silent, and a render would never end. Checked here, where the
  // length is known, so that no sync has to.
  const engine::Frames length = engine_.Length(slot->stream);
  if (slot->stream && At(slot->stream, LastNeededMarker(slot->entry, has_next)) > length) {
    engine_.Free(slot->stream);
    slot->stream = {};
  }
  if (!slot->stream) {
    *error_path = path;
    return false;
  }
  const int file_rate = engine_.SampleRate(slot->stream);
  slot->rate_scale = static_cast<double>(file_rate) / static_cast<double>(kNativeFrequency);
  engine_.SetRate(slot->stream, PlayRate(*slot, static_cast<double>(entry.frequency)));
  longest_frames_.fetch_add(LongestPlayFrames(
      slot->entry, static_cast<double>(length.value) / static_cast<double>(file_rate)));
  return true;
}

QString MixScheduler::UnplayableSong() const {
  std::lock_guard<std::mutex> lock(view_mutex_);
  return unplayable_song_;
}

void MixScheduler::SetLevel(engine::Channel channel, float target, float start, double seconds) {
  engine_.AddVolumeEffect(channel, engine::VolumeRamp{target, start, seconds});
}

engine::Frames MixScheduler::At(engine::Channel stream, float seconds) const {
  return StreamFrame(engine_, stream, seconds);
}

bool MixScheduler::CueSong(int row, bool quiet, Dialogs& dialogs) {
  std::unique_lock<std::mutex> worker(worker_mutex_);
  if (row < 0 || row >= playlist_.size()) return true;

  // Open both files before taking the render domain: reading and scanning them takes time the
  // mix must not lose.
  MixSlot current, next;
  QString error_path;
  longest_frames_.store(0);
  const bool has_next = row + 1 < playlist_.size();
  const bool current_ok = LoadSlot(playlist_.entries[row], has_next, &current, &error_path);
  bool next_ok = true;
  if (has_next) {
    QString next_error;
    next_ok = LoadSlot(playlist_.entries[row + 1], row + 2 < playlist_.size(), &next, &next_error);
    if (current_ok) error_path = next_error;
  }
  playlist_.current = has_next ? row + 1 : row;
  entry_count_.store(playlist_.size());

  const engine::Channel mixer = this->mixer();
  const bool playing = engine_.State(mixer) == engine::PlayState::kPlaying;
  const bool stop = playing && (!current_ok || !next_ok);
  engine_.Exclusive([&] {
    // Inside the render domain, so a hand-over either comes before (its request is stale) or
    // belongs to this cue.
    generation_.fetch_add(1);
    mixing_.store(false);
    fading_.store(false);
    for (MixSlot& slot : slots_) {
      // A next song that never entered the mix is not the mixer's to free.
      if (!engine_.RemoveSource(mixer, slot.stream)) engine_.Free(slot.stream);
    }
    filter_fx_ = {};
    {
      std::lock_guard<std::mutex> lock(view_mutex_);
      Current() = std::move(current);
      Next() = std::move(next);
      unplayable_song_ = error_path;
    }
    current_track_.store(Current().entry.track);
    const engine::Channel a = Current().stream;
    SetLevel(a, 1.0f, -1.0f, 0.0);
    engine_.AddSource(mixer, a);
    if (stop) return;
    if (playing) engine_.Play(mixer, true);
    const engine::Frames from = row == 0 ? engine::Frames(0) : At(a, Current().entry.introend);
    ArmCurrentSong(from);
    engine_.SetPosition(a, from);
  });
  worker.unlock();

  if (!quiet) host_.ShowNowPlaying(playlist_.entries[row]);
  host_.SetupPositionSlider();
  if (!stop) return true;
  engine_.Stop(mixer);
  {
    std::lock_guard<std::mutex> lock(view_mutex_);
    playing_error_ = error_path;
  }
  host_.StopTransport();
  dialogs.Message("Playing error", PlayingErrorText(error_path), DialogIcon::kError,
                  DialogButtons::kOk);
  return false;
}

QString PlayingErrorText(const QString& path) {
  return QFileInfo(path).isFile() ? "File cannot be played: " + path
                                  : "File does not exist: " + path;
}

void MixScheduler::ReleaseSlots() {
  std::lock_guard<std::mutex> worker(worker_mutex_);
  const engine::Channel mixer = this->mixer();
  engine_.Exclusive([&] {
    generation_.fetch_add(1);
    mixing_.store(false);
    fading_.store(false);
    for (MixSlot& slot : slots_) {
      if (!engine_.RemoveSource(mixer, slot.stream)) engine_.Free(slot.stream);
      slot.stream = {};
    }
    filter_fx_ = {};
  });
  std::lock_guard<std::mutex> lock(view_mutex_);
  unplayable_song_.clear();
}

float MixScheduler::PrestartPosition(const PlaylistEntry& a, const PlaylistEntry& b, float t) {
  const float gap = a.breakstart - a.skipend;
  const float skip = a.shortened ? a.skipend - a.skipstart : 0.0f;
  if (b.introprefix > gap && skip > 0) return a.skipstart - (b.introprefix - gap);
  return t;
}

void MixScheduler::ArmCurrentSong(engine::Frames from) {
  ArmOwnSyncs();
  ArmTransition(from);
}

void MixScheduler::ArmOwnSyncs() {
  const MixSlot& a = Current();
  const PlaylistEntry& ae = a.entry;
  const engine::Channel s = a.stream;
  using engine::SyncMode;
  // A sync may fire as soon as it is armed: the counts it reads are set first. The hand-over
  // runs this on the mixing thread, so the beat lock (which the break loop's sync touches) is
  // reset here and never by the worker that arms the transition later.
  break_loop_count_ = 0;
  beat_lock_.Reset();
  next_added_ = false;
  if (ae.shortened && ae.skipstart > 0 && ae.skipend > 0) {
    engine_.SetPositionSync(s, At(s, ae.skipstart), SyncMode::kPermanent, &OnSkipStart,
                            At(s, ae.skipend).value, this);
  }
  if (ae.breakmute > 0) {
    engine_.SetPositionSync(s, At(s, ae.breakend - ae.breakmute), SyncMode::kOnce, &OnBreakMute, 0,
                            this);
  }
  if (ae.breakloopstart > 0 && ae.breakloopend > 0) {
    engine_.SetPositionSync(s, At(s, ae.breakloopend), SyncMode::kPermanent, &OnBreakLoopEnd,
                            At(s, ae.breakloopstart).value, this);
  }
  if (ae.track < entry_count_.load()) {
    // Markers beyond the file's end would leave the mix silent at the song's end.
    engine_.SetEndSync(s, SyncMode::kOnce, &OnStreamEnd, 0, this);
  } else if (!ae.shortened) {
    engine_.SetEndSync(s, SyncMode::kOnce, &OnOverlapEnd, 0, this);
  } else {
    engine_.SetPositionSync(s, At(s, ae.breakstart), SyncMode::kOnce, &OnFadeOutStart, 0, this);
    engine_.SetPositionSync(s, At(s, ae.breakend), SyncMode::kPermanent, &OnOverlapEnd, 0, this);
    // A break end past the file's end would never come, and an export would never finish.
    engine_.SetEndSync(s, SyncMode::kOnce, &OnStreamEnd, 0, this);
  }
}

void MixScheduler::ArmTransition(engine::Frames from) {
  const MixSlot& a = Current();
  const MixSlot& b = Next();
  const PlaylistEntry& ae = a.entry;
  const engine::Channel s = a.stream;
  using engine::SyncMode;
  if (ae.track >= entry_count_.load() || !b.stream) return;
  const PlaylistEntry& be = b.entry;
  // A prestart the song has already passed (a cue past it, a late hand-over) would never
  // come: the next song then enters at the break start, as does one whose prestart is below
  // zero.
  if (be.introprefix > 0 && !be.introfade) {
    const engine::Frames at = At(s, PrestartPosition(ae, be, ae.breakstart - be.introprefix));
    if (at.value > from.value) {
      engine_.SetPositionSync(s, at, SyncMode::kOnce, &OnPrestart, ae.frequency, this);
    }
  }
  engine_.SetPositionSync(s, At(s, ae.breakstart), SyncMode::kOnce, &OnBreakStart, 0, this);
  engine_.SetPositionSync(s, At(s, ae.breakstart), SyncMode::kOnce, &OnBeat,
                          BeatLock::FirstUser(ae.frequency), this);
}

void MixScheduler::PrepareNextSong() {
  MixSlot next;
  QString error_path;
  bool ok = true;
  const int following = playlist_.current + 1;
  if (following < playlist_.size()) {
    playlist_.current = following;
    ok = LoadSlot(playlist_.entries[following], following + 1 < playlist_.size(), &next,
                  &error_path);
  }
  {
    std::lock_guard<std::mutex> lock(view_mutex_);
    Next() = std::move(next);
  }
  if (!ok) {
    StopMix(error_path);
    return;
  }
  // The hand-over has armed the song's own syncs. In a sync (an export) this is the live
  // position; on the worker, the last one shown, which may lag: a prestart passed meanwhile
  // never fires, and the break start adds the song.
  ArmTransition(engine_.Position(Current().stream));
}

void MixScheduler::StopMix(const QString& error_path) {
  engine_.Stop(mixer());
  if (!error_path.isEmpty()) {
    std::lock_guard<std::mutex> lock(view_mutex_);
    playing_error_ = error_path;
  }
  host_.MixStopped();
}

void MixScheduler::WorkerLoop() {
  for (;;) {
    request_.wait(0);
    const uint64_t request = request_.exchange(0);
    if (quit_.load()) return;
    std::lock_guard<std::mutex> worker(worker_mutex_);
    // A cue or a new playlist since the hand-over asked for it makes the request stale.
    if (request == generation_.load()) PrepareNextSong();
  }
}

}  // namespace tw
