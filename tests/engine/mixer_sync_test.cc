/*
 * Exercises position syncs on decoding mixers and on a playable stream. Each test builds an
 * Engine, a decoding mixer and in-memory sources, arms syncs whose callbacks get the engine, the
 * channel, a user integer and a context pointer through SyncEvent, then renders in fixed blocks
 * and checks the exact output frame where the callback's effect shows. OutputFrameOf predicts that
 * frame from the source frame and rate, so the checks hold for any block size. Context objects
 * live on the test's stack and must outlive the rendering that fires their syncs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/mixer_test_sources.h"

namespace tw::engine {
namespace {

using testing::MakeConstant;
using testing::MakeSource;

// Silence up to frame 60000, then 0.5: a seek from the silent part into the loud part shows as
// a step at exactly the output frame where the sync fired.
constexpr int64_t kLoudFrom = 60000;
// The sync fires while the source is still silent and the seek target is past kLoudFrom, so every
// frame before the sync is exactly 0 and every frame after it is loud.
constexpr int64_t kSyncFrame = 20000;
constexpr int64_t kSeekTarget = 70000;

std::unique_ptr<Decoder> StepSource() {
  return MakeSource(100000, [](int64_t i) { return i >= kLoudFrom ? 0.5f : 0.0f; });
}

// The user value carries the seek target in bytes, so it is converted back with Bytes rather than
// Frames.
void SeekToUser(const SyncEvent& e) { e.engine->SetPosition(e.channel, Bytes(e.user)); }

// The first output frame read at or after source frame `frame` when playing from 0 at `rate`.
int64_t OutputFrameOf(int64_t frame, double rate) {
  // The rate is held in thousandths of a hertz so that fractional rates such as 43567.25 stay
  // exact integers; the division rounds up. For example, frame 20000 at 46000 Hz gives
  // 882000000000 / 46000000 = 19173.9, so output frame 19174.
  const int64_t step = std::llround(rate * 1000);
  return (frame * 44100 * 1000 + step - 1) / step;
}

std::vector<float> Render(Engine& engine, Channel mixer, int64_t frames, int64_t block) {
  std::vector<float> out(static_cast<size_t>(frames * 2));
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min(block, frames - done);
    EXPECT_EQ(engine.RenderDecoding(mixer, out.data() + 2 * done, n), n);
    done += n;
  }
  return out;
}

struct SyncCase {
  double rate;
  int64_t block;
};

class PositionSyncTest : public ::testing::TestWithParam<SyncCase> {};

TEST_P(PositionSyncTest, SeekInSyncLandsAtTheExactOutputFrame) {
  const SyncCase param = GetParam();
  Engine engine;
  const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
  const Channel source = engine.CreateStream(StepSource(), StreamKind::kDecode);
  ASSERT_TRUE(engine.SetRate(source, param.rate));
  ASSERT_TRUE(engine.AddSource(mixer, source));
  ASSERT_TRUE(engine.SetPositionSync(source, Frames(kSyncFrame), SyncMode::kOnce, &SeekToUser,
                                     ToBytes(Frames(kSeekTarget)).value));

  // At 42000 Hz this is 21000: the output frames before it read source frames below 20000 and stay
  // silent.
  const int64_t expected = OutputFrameOf(kSyncFrame, param.rate);
  const std::vector<float> out = Render(engine, mixer, expected + 2000, param.block);
  for (int64_t i = 0; i < expected; ++i) ASSERT_EQ(out[2 * i], 0.0f) << "frame " << i;
  for (int64_t i = expected; i < expected + 2000; ++i) {
    // The tolerance allows for interpolation rounding at varispeed rates, even though the source
    // is a constant 0.5 around the target.
    ASSERT_NEAR(out[2 * i], 0.5f, 1e-5f) << "frame " << i;
  }
  // After the seek the source reads on from the target at its rate.
  EXPECT_EQ(engine.Position(source).value,
            kSeekTarget + (2000 * std::llround(param.rate * 1000)) / (44100 * 1000));
}

// Blocks of 1 up to 4096 frames make the sync land on block boundaries as well as inside a block.
// The names round the rate, so two cases may not share both a rounded rate and a block size.
INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, PositionSyncTest,
                         ::testing::Values(SyncCase{44100, 1}, SyncCase{44100, 441},
                                           SyncCase{42000, 1}, SyncCase{42000, 64},
                                           SyncCase{42000, 4096}, SyncCase{46000, 1},
                                           SyncCase{46000, 441}, SyncCase{46000, 4096},
                                           SyncCase{43567.25, 64}),
                         [](const ::testing::TestParamInfo<SyncCase>& info) {
                           return "Rate" + std::to_string(std::llround(info.param.rate)) + "Block" +
                                  std::to_string(info.param.block);
                         });

struct Pair {
  Channel mixer;
  Channel other;
};

// Rewinding b and restoring its own speed before adding it means b contributes from its frame 0 at
// exactly the output frame of the sync.
void AddOtherSource(const SyncEvent& e) {
  auto* pair = static_cast<Pair*>(e.context);
  e.engine->SetPosition(pair->other, Frames(0));
  e.engine->SetRate(pair->other, 44100);
  e.engine->AddSource(pair->mixer, pair->other);
}

TEST(SyncCallbacks, SourceAddedInASyncSoundsFromThatFrame) {
  Engine engine;
  const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
  const Channel a = engine.CreateStream(MakeConstant(50000, 0.0f), StreamKind::kDecode);
  const Channel b = engine.CreateStream(MakeConstant(50000, 0.25f), StreamKind::kDecode);
  engine.SetRate(a, 46000);
  engine.SetRate(b, 40000);  // the sync sets it back to its own speed
  engine.AddSource(mixer, a);
  Pair pair{mixer, b};
  engine.SetPositionSync(a, Frames(10000), SyncMode::kOnce, &AddOtherSource, 0, &pair);

  // 10000 source frames at 46000 Hz end at output frame 9587. A block of 333 puts that frame
  // inside a block, not at its start.
  const int64_t expected = OutputFrameOf(10000, 46000);
  const std::vector<float> out = Render(engine, mixer, expected + 100, 333);
  EXPECT_EQ(out[2 * (expected - 1)], 0.0f);
  EXPECT_EQ(out[2 * expected], 0.25f);
  // b has played output frames 9587 to 9686 at its own speed, hence exactly 100 frames.
  EXPECT_EQ(engine.Position(b).value, 100);
  EXPECT_EQ(engine.Rate(b), 44100);
}

struct Fired {
  int count = 0;
  // Stays -1 until the callback has run.
  int64_t mixer_frame = -1;
  int64_t source_frame = -1;
};

void RecordFiring(const SyncEvent& e) {
  auto* fired = static_cast<Fired*>(e.context);
  ++fired->count;
  // The user value carries the mixer's channel id, so the callback can read the mixer position at
  // the moment of firing.
  fired->mixer_frame = e.engine->Position(Channel{static_cast<uint64_t>(e.user)}).value;
  fired->source_frame = e.engine->Position(e.channel).value;
}

TEST(SyncCallbacks, SyncArmedBehindThePositionWaitsUntilTheReadGetsThereAgain) {
  for (const double rate : {44100.0, 46000.0}) {
    Engine engine;
    const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
    const Channel s = engine.CreateStream(MakeConstant(200000, 0.1f), StreamKind::kDecode);
    engine.SetRate(s, rate);
    engine.AddSource(mixer, s);
    // Afterwards the source is past frame 10000 at either rate (30000 or 31292 frames), so the
    // sync below is armed behind the read position.
    Render(engine, mixer, 30000, 1000);
    const int64_t passed = engine.Position(s).value;
    Fired fired;
    engine.SetPositionSync(s, Frames(10000), SyncMode::kPermanent, &RecordFiring,
                           static_cast<int64_t>(mixer.value), &fired);
    Render(engine, mixer, 10000, 1000);
    EXPECT_EQ(fired.count, 0) << "rate " << rate << ", armed behind " << passed;

    engine.SetPosition(s, Frames(5000));
    Render(engine, mixer, 10000, 1000);
    EXPECT_EQ(fired.count, 1) << "rate " << rate;
    // The mixer is at output frame 40000 when the seek happens; at 46000 Hz the remaining 5000
    // source frames take 4794 more output frames.
    EXPECT_EQ(fired.mixer_frame, 40000 + OutputFrameOf(5000, rate)) << "rate " << rate;
    EXPECT_EQ(fired.source_frame, 10000) << "rate " << rate;
  }
}

// Source a (0.5, played fast) and source b (0.25, own speed) in one decoding mixer; a sync on
// a at kAt does one thing.
struct Scene {
  Channel mixer;
  Channel a;
  Channel b;
};

constexpr int64_t kAt = 10000;
constexpr int64_t kFurther = 10300;
constexpr double kRateA = 46000;

// The test expects a to contribute 0.25 instead of 0.5 from the sync's frame, so the mix falls
// from 0.75 to 0.5.
void HalveA(const SyncEvent& e) {
  e.engine->AddVolumeEffect(static_cast<Scene*>(e.context)->a, {0.5f, -1.0f, 0.0});
}

void RemoveB(const SyncEvent& e) {
  const auto* scene = static_cast<Scene*>(e.context);
  e.engine->RemoveSource(scene->mixer, scene->b);
}

// Arms a second sync on the same channel from inside a callback. If it is armed at the frame
// currently being handled, it still fires in the same pass.
void ArmRemoveB(const SyncEvent& e) {
  e.engine->SetPositionSync(e.channel, Frames(e.user), SyncMode::kOnce, &RemoveB, 0, e.context);
}

TEST(SyncCallbacks, WhatASyncChangesSoundsFromItsExactOutputFrame) {
  struct Case {
    const char* what;
    SyncFn fn;
    int64_t user;
    int64_t change_at;  // source frame of a where the output falls from 0.75 to 0.5
  };
  for (const Case& c : {Case{"volume effect added", &HalveA, 0, kAt},
                        Case{"other source removed", &RemoveB, 0, kAt},
                        Case{"sync armed at the same frame", &ArmRemoveB, kAt, kAt},
                        Case{"sync armed further on", &ArmRemoveB, kFurther, kFurther}}) {
    SCOPED_TRACE(c.what);
    Engine engine;
    Scene scene{engine.CreateMixer(MixerKind::kDecoding),
                engine.CreateStream(MakeConstant(50000, 0.5f), StreamKind::kDecode),
                engine.CreateStream(MakeConstant(50000, 0.25f), StreamKind::kDecode)};
    engine.SetRate(scene.a, kRateA);
    engine.AddSource(scene.mixer, scene.a);
    engine.AddSource(scene.mixer, scene.b);
    ASSERT_TRUE(
        engine.SetPositionSync(scene.a, Frames(kAt), SyncMode::kOnce, c.fn, c.user, &scene));
    // At 46000 Hz, kAt maps to output frame 9587 and kFurther to 9875.
    const int64_t change = OutputFrameOf(c.change_at, kRateA);
    const std::vector<float> out = Render(engine, scene.mixer, change + 500, 1024);
    for (int64_t i = change - 200; i < change; ++i) {
      ASSERT_NEAR(out[2 * i], 0.75f, 1e-3f) << "frame " << i;
    }
    for (int64_t i = change; i < change + 500; ++i) {
      ASSERT_NEAR(out[2 * i], 0.5f, 1e-3f) << "frame " << i;
    }
  }
}

struct LoopState {
  // repeats is how many jumps back are allowed, passes how many were taken, fired how many times
  // the callback ran.
  int repeats = 0;
  int passes = 0;
  int fired = 0;
};

// Like a section loop: at its end jump back to its start while passes remain.
void LoopBack(const SyncEvent& e) {
  auto* loop = static_cast<LoopState*>(e.context);
  ++loop->fired;
  if (loop->passes < loop->repeats) {
    e.engine->SetPosition(e.channel, Frames(e.user));
    ++loop->passes;
  }
}

TEST(SyncCallbacks, PermanentLoopSyncRepeatsOnceSyncDoesNot) {
  struct Case {
    SyncMode mode;
    int repeats;
    int64_t expected_position;  // after rendering 10000 frames
    int expected_fired;
  };
  // Loop [1000, 3000): with 2 repeats the loop plays three times (4000 extra frames).
  for (const Case& c :
       {Case{SyncMode::kPermanent, 2, 10000 - 4000, 3}, Case{SyncMode::kPermanent, 0, 10000, 1},
        Case{SyncMode::kOnce, 2, 10000 - 2000, 1}}) {
    Engine engine;
    const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
    const Channel s = engine.CreateStream(MakeConstant(20000, 0.1f), StreamKind::kDecode);
    engine.AddSource(mixer, s);
    LoopState loop{c.repeats, 0, 0};
    engine.SetPositionSync(s, Frames(3000), c.mode, &LoopBack, 1000, &loop);
    // Blocks of 700 put frame 3000 and each later crossing inside a block.
    Render(engine, mixer, 10000, 700);
    EXPECT_EQ(engine.Position(s).value, c.expected_position) << "repeats " << c.repeats;
    EXPECT_EQ(loop.fired, c.expected_fired) << "repeats " << c.repeats;
  }
}

void Count(const SyncEvent& e) { ++*static_cast<int*>(e.context); }

TEST(SyncCallbacks, RemovedSyncDoesNotFireAndSyncsFireInArmingOrder) {
  Engine engine;
  const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
  const Channel s = engine.CreateStream(MakeConstant(20000, 0.1f), StreamKind::kDecode);
  engine.AddSource(mixer, s);
  int removed_count = 0;
  const Sync removed =
      engine.SetPositionSync(s, Frames(500), SyncMode::kPermanent, &Count, 0, &removed_count);
  ASSERT_TRUE(engine.RemoveSync(removed));
  // A second removal of the same handle reports failure.
  EXPECT_FALSE(engine.RemoveSync(removed));

  // The lambda captures nothing so it can be passed as a plain callback; the vector is static so
  // the lambda can still reach it.
  static std::vector<int64_t> order;
  order.clear();
  auto record = [](const SyncEvent& e) { order.push_back(e.user); };
  engine.SetPositionSync(s, Frames(800), SyncMode::kOnce, record, 2);
  engine.SetPositionSync(s, Frames(700), SyncMode::kOnce, record, 1);
  engine.SetPositionSync(s, Frames(800), SyncMode::kOnce, record, 3);
  Render(engine, mixer, 1000, 1000);
  EXPECT_EQ(removed_count, 0);
  // The sync at 700 fires first; the two at 800 fire in the order they were armed.
  EXPECT_EQ(order, (std::vector<int64_t>{1, 2, 3}));
}

TEST(SyncCallbacks, PlayableStreamFiresSyncsAndStopsAtItsEnd) {
  Engine engine;
  // With no output device, PullOutput below is what drives the playable stream.
  ASSERT_TRUE(engine.Start(OutputChoice::kNone).ok());
  const Channel preview = engine.CreateStream(MakeConstant(3000, 0.5f), StreamKind::kPlayable);
  int skips = 0;
  int ends = 0;
  auto skip = [](const SyncEvent& e) {
    ++*static_cast<int*>(e.context);
    e.engine->SetPosition(e.channel, Frames(e.user));
  };
  // After the skip the read position is beyond 1000, so the permanent sync does not fire again in
  // this pull.
  engine.SetPositionSync(preview, Frames(1000), SyncMode::kPermanent, skip, 2000, &skips);
  engine.SetEndSync(preview, SyncMode::kOnce, &Count, 0, &ends);
  ASSERT_TRUE(engine.Play(preview, false));
  EXPECT_EQ(engine.State(preview), PlayState::kPlaying);

  std::vector<float> out(4096 * 2);
  engine.PullOutput(out.data(), 4096);
  // 1000 frames, the skip, 1000 frames to the end, then silence.
  EXPECT_EQ(out[2 * 999], 0.5f);
  EXPECT_EQ(out[2 * 1999], 0.5f);
  // Output frames 0 to 1999 carry source frames 0 to 999 and 2000 to 2999; from output frame 2000
  // the stream has ended.
  EXPECT_EQ(out[2 * 2000], 0.0f);
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(engine.State(preview), PlayState::kStopped);
  EXPECT_EQ(engine.Position(preview).value, 3000);
}

}  // namespace
}  // namespace tw::engine
