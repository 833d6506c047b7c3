// The beat sync test's streams and syncs. The syncs run on the mixing thread at the exact frame
// of their marker; they change only engine state, the lock and the counters.
#include "audio/beat_sync_test.h"

#include <QFile>
#include <QFileInfo>

#include "playlist/beat_grid.h"

namespace tw {
namespace {

// The song starts this long before the section, so that the section start is a frame it plays
// through.
constexpr float kLeadIn = 0.005f;

// The rate the grids are measured at: the song plays at its own tempo, as a current song at
// this frequency does.
constexpr double kNativeRate = 44100.0;

// The user values of the end syncs.
constexpr int64_t kAtSectionEnd = 0;
constexpr int64_t kAtFileEnd = 1;

BeatSyncTest& Self(const engine::SyncEvent& e) { return *static_cast<BeatSyncTest*>(e.context); }

engine::Channel OpenStream(engine::Engine& engine, const QString& path) {
  if (!QFileInfo(path).isFile()) return {};
  return engine.CreateStream(QFile::encodeName(path).toStdString(), engine::StreamKind::kDecode);
}

}  // namespace

BeatSyncTest::BeatSyncTest(engine::Engine& engine, engine::Channel mixer, const QString& beats_file,
                           const SongRecord& record)
    : engine_(engine),
      mixer_(mixer),
      beats_file_(beats_file),
      record_(record),
      displays_{BeatTestDisplay(SectionOf(record, TestSection::kIntro).Length()),
                BeatTestDisplay(SectionOf(record, TestSection::kBreak).Length())} {}

BeatSyncTest::~BeatSyncTest() {
  engine_.Exclusive([this] { Halt(); });
}

bool BeatSyncTest::Start(TestSection section) {
  Stop(TestSection::kIntro);
  Stop(TestSection::kBreak);
  const TestedSection tested = SectionOf(record_, section);
  if (!mixer_ || !(tested.end > tested.start)) return false;
  // Opened before the render domain is taken: reading and scanning a file takes time the
  // output must not lose.
  const engine::Channel song = OpenStream(engine_, record_.filename);
  const engine::Channel click = OpenStream(engine_, beats_file_);
  if (!song || !click) {
    engine_.Free(song);
    engine_.Free(click);
    return false;
  }
  const float click_seconds =
      static_cast<float>(engine_.BytesToSeconds(click, engine_.LengthBytes(click)).value);
  const SectionBeats song_beats = ReadSectionBeats(
      NormaliseBeatList(tested.beat_list, tested.start, tested.end,
                        SectionLoop{tested.loop_start, tested.loop_end, tested.loop_repeat}));
  const SectionBeats click_beats =
      ReadSectionBeats(NormaliseBeatList("", 0.0f, click_seconds, SectionLoop{}));
  const double click_scale = engine_.SampleRate(click) / kNativeRate;

  engine_.Exclusive([&] {
    song_ = song;
    click_ = click;
    section_ = tested;
    song_beats_ = song_beats;
    click_beats_ = click_beats;
    click_rate_scale_ = click_scale;
    lock_.Reset();
    loop_pass_ = 0;
    click_added_ = false;
    ended_.store(false);
    playing_.store(Index(section));
    using engine::SyncMode;
    engine_.SetRate(song_, engine_.SampleRate(song_));
    engine_.SetPosition(song_, StreamFrame(engine_, song_, std::max(0.0f, tested.start - kLeadIn)));
    engine_.SetVolume(click_, volume_);
    engine_.AddSource(mixer_, song_);
    engine_.SetPositionSync(song_, StreamFrame(engine_, song_, tested.start), SyncMode::kOnce,
                            &OnBeat, BeatLock::FirstUser(0), this);
    // A loop that ends on the section end jumps back before the end counts: armed first.
    if (tested.HasLoop()) {
      engine_.SetPositionSync(song_, StreamFrame(engine_, song_, tested.loop_end),
                              SyncMode::kPermanent, &OnLoopEnd,
                              StreamFrame(engine_, song_, tested.loop_start).value, this);
    }
    engine_.SetPositionSync(song_, StreamFrame(engine_, song_, tested.end), SyncMode::kPermanent,
                            &OnSectionEnd, kAtSectionEnd, this);
    // A file that ends before the section would leave the clicks playing on alone.
    engine_.SetEndSync(song_, SyncMode::kOnce, &OnSectionEnd, kAtFileEnd, this);
    engine_.Play(mixer_, true);
  });
  timers_[Index(section)] = true;
  return true;
}

void BeatSyncTest::Stop(TestSection section) {
  engine_.Exclusive([this] { Halt(); });
  timers_[Index(section)] = false;
  displays_[Index(section)].Reset();
}

void BeatSyncTest::Halt() {
  engine_.Stop(mixer_);
  // The mixer frees what it removes; a click track that never joined is freed here.
  if (!engine_.RemoveSource(mixer_, song_)) engine_.Free(song_);
  if (!engine_.RemoveSource(mixer_, click_)) engine_.Free(click_);
  song_ = click_ = {};
  playing_.store(-1);
}

void BeatSyncTest::SetBeatVolume(int percent) {
  volume_ = static_cast<float>(percent) / 100.0f;
  engine_.SetVolume(click_, volume_);
}

bool BeatSyncTest::Tick(TestSection section, int64_t now_ms) {
  const int index = Index(section);
  if (!timers_[index]) return false;
  if (ended_.exchange(false)) {
    engine_.Exclusive([this] { Halt(); });
    timers_[index] = false;
    displays_[index].Reset();
    return false;
  }
  displays_[index].Tick(now_ms);
  return true;
}

std::optional<TestSection> BeatSyncTest::Playing() const {
  const int index = playing_.load();
  if (index < 0 || ended_.load()) return std::nullopt;
  return index == 0 ? TestSection::kIntro : TestSection::kBreak;
}

LeadSection BeatSyncTest::Lead() {
  return LeadSection{.stream = song_,
                     .start = section_.start,
                     .loop_start = section_.loop_start,
                     .loop_end = section_.loop_end,
                     .loop_repeat = section_.loop_repeat,
                     .length = section_.Length(),
                     .beats = &song_beats_,
                     .loop_pass = loop_pass_};
}

void BeatSyncTest::OnBeat(const engine::SyncEvent& e) {
  BeatSyncTest& self = Self(e);
  const std::optional<double> ratio =
      self.lock_.Beat(*e.engine, self.Lead(), self.click_beats_, e.user, &OnBeat, &self);
  if (ratio) e.engine->SetRate(self.click_, *ratio * kNativeRate * self.click_rate_scale_);
  if (!self.click_added_) {
    // The clicks' first beat sounds on the section's first.
    e.engine->AddSource(self.mixer_, self.click_);
    self.click_added_ = true;
  }
}

void BeatSyncTest::OnLoopEnd(const engine::SyncEvent& e) {
  BeatSyncTest& self = Self(e);
  if (self.loop_pass_ >= self.section_.loop_repeat) return;
  e.engine->SetPosition(e.channel, engine::Frames(e.user));
  ++self.loop_pass_;
  self.lock_.LoopJumped(*e.engine, self.Lead(), &OnBeat, &self);
}

void BeatSyncTest::OnSectionEnd(const engine::SyncEvent& e) {
  BeatSyncTest& self = Self(e);
  if (e.user == kAtSectionEnd && self.section_.HasLoop() &&
      self.loop_pass_ < self.section_.loop_repeat) {
    return;
  }
  // The streams leave the mixer here, at the section end's frame; the window's tick resets the
  // display.
  self.engine_.Stop(self.mixer_);
  self.engine_.RemoveSource(self.mixer_, self.song_);
  self.engine_.RemoveSource(self.mixer_, self.click_);
  self.ended_.store(true);
}

}  // namespace tw
