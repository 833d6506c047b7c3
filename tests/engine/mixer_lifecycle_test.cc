/*
 * Tests how engine channels live and end. Streams built from test decoders are added to decoding
 * or playing mixers and rendered with RenderDecoding or PullOutput, then checked for state,
 * position, freeing and stale handles. Position and end syncs call back into the engine on the
 * rendering thread, sharing state through their context pointer. Decoder subclasses add a failing
 * first seek, an output pull while being deleted, and a count of live decoders. The last tests
 * call the engine from other threads while a null output thread renders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/decode_fixtures.h"
#include "engine/engine.h"
#include "engine/mixer_test_sources.h"

namespace tw::engine {
namespace {

using testing::MakeConstant;

// A sync callback that increments the int its context points to.
void Count(const SyncEvent& e) { ++*static_cast<int*>(e.context); }

TEST(Lifecycle, SourcesAreFreedAtTheirEndAfterTheirEndSyncs) {
  Engine engine;
  const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
  const Channel s = engine.CreateStream(MakeConstant(1000, 0.5f), StreamKind::kDecode);
  ASSERT_TRUE(engine.AddSource(mixer, s));
  // A channel that is already a source of this mixer is refused a second time.
  EXPECT_FALSE(engine.AddSource(mixer, s));  // already a source
  EXPECT_EQ(engine.State(s), PlayState::kPlaying);
  int ends = 0;
  ASSERT_TRUE(engine.SetEndSync(s, SyncMode::kOnce, &Count, 0, &ends));
  std::vector<float> out(2000 * 2);
  // The source has 1000 frames, but the mixer still renders all 2000, with silence after the
  // source ends.
  EXPECT_EQ(engine.RenderDecoding(mixer, out.data(), 2000), 2000);  // the mixer plays on
  EXPECT_EQ(out[2 * 999], 0.5f);
  EXPECT_EQ(out[2 * 1000], 0.0f);
  // The once-only end sync fired exactly once, before the source was freed.
  EXPECT_EQ(ends, 1);
  // The handle is stale now: every call fails without effect.
  EXPECT_EQ(engine.State(s), PlayState::kStopped);
  EXPECT_FALSE(engine.SetPosition(s, Frames(0)));
  EXPECT_FALSE(engine.SetRate(s, 44100));
  EXPECT_FALSE(engine.AddVolumeEffect(s, {}));
  EXPECT_FALSE(engine.SetPositionSync(s, Frames(1), SyncMode::kOnce, &Count, 0));
  EXPECT_FALSE(engine.Free(s));
  // A stale handle reads a length of 0.
  EXPECT_EQ(engine.Length(s).value, 0);
}

TEST(Lifecycle, NullAndStaleHandlesAreHarmless) {
  Engine engine;
  // A default Channel and a value the engine never issued must both be refused.
  for (const Channel bad : {Channel{}, Channel{0x123456789}}) {
    EXPECT_FALSE(engine.Play(bad, true));
    EXPECT_FALSE(engine.SetVolume(bad, 1.0f));
    EXPECT_FALSE(engine.AddSource(bad, bad));
    EXPECT_FALSE(engine.RemoveEffect(Effect{bad, 1}));
    EXPECT_FALSE(engine.RemoveSync(Sync{bad, 1}));
    EXPECT_EQ(engine.Position(bad).value, 0);
    float out[8];
    EXPECT_EQ(engine.RenderDecoding(bad, out, 4), 0);
    EXPECT_EQ(engine.ReadFrames(bad, out, 4), 0);
  }
  EXPECT_FALSE(engine.CreateStream("/nonexistent/file.mp3", StreamKind::kDecode));
  // A null decoder gives no stream.
  EXPECT_FALSE(engine.CreateStream(std::unique_ptr<Decoder>(), StreamKind::kDecode));
  const Channel mixer = engine.CreateMixer(MixerKind::kPlaying);
  EXPECT_FALSE(engine.SetPosition(mixer, Frames(10)));  // a mixer resets to 0 only
  // A negative volume is refused.
  EXPECT_FALSE(engine.SetVolume(mixer, -1.0f));
  // Setting a rate on a mixer is refused.
  EXPECT_FALSE(engine.SetRate(mixer, 44100));
}

TEST(Lifecycle, RemovingAndFreeingReleaseSources) {
  Engine engine;
  const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
  const Channel a = engine.CreateStream(MakeConstant(5000, 0.5f), StreamKind::kDecode);
  const Channel b = engine.CreateStream(MakeConstant(5000, 0.25f), StreamKind::kDecode);
  engine.AddSource(mixer, a);
  engine.AddSource(mixer, b);
  // Removing a source frees it, so its handle goes stale at once.
  ASSERT_TRUE(engine.RemoveSource(mixer, a));
  EXPECT_EQ(engine.State(a), PlayState::kStopped);
  EXPECT_FALSE(engine.SetPosition(a, Frames(0)));  // freed by its removal
  std::vector<float> out(100 * 2);
  engine.RenderDecoding(mixer, out.data(), 100);
  // Only b's 0.25 is left in the mix.
  EXPECT_EQ(out[0], 0.25f);
  // Freeing the mixer frees b too, so b's handle goes stale.
  ASSERT_TRUE(engine.Free(mixer));
  EXPECT_FALSE(engine.SetPosition(b, Frames(0)));
  EXPECT_EQ(engine.RenderDecoding(mixer, out.data(), 100), 0);
}

TEST(Lifecycle, TransportStatesAndMixerPosition) {
  Engine engine;
  // With no output device running, each PullOutput call drives the mix.
  ASSERT_TRUE(engine.Start(OutputChoice::kNone).ok());
  const Channel mixer = engine.CreateMixer(MixerKind::kPlaying);
  const Channel s = engine.CreateStream(MakeConstant(100000, 0.5f), StreamKind::kDecode);
  engine.AddSource(mixer, s);
  std::vector<float> out(1000 * 2);
  EXPECT_EQ(engine.State(mixer), PlayState::kStopped);
  // While the mixer is stopped, pulling neither sounds the source nor moves its position.
  engine.PullOutput(out.data(), 1000);
  EXPECT_EQ(out[0], 0.0f);  // a stopped mixer is silent and holds its sources
  EXPECT_EQ(engine.Position(s).value, 0);

  ASSERT_TRUE(engine.Play(mixer, false));
  engine.PullOutput(out.data(), 1000);
  EXPECT_EQ(out[0], 0.5f);
  // The mixer's position counts the frames pulled while it played.
  EXPECT_EQ(engine.Position(mixer).value, 1000);
  ASSERT_TRUE(engine.Pause(mixer));
  EXPECT_EQ(engine.State(mixer), PlayState::kPaused);
  engine.PullOutput(out.data(), 1000);
  // While paused the source does not move and stays at 1000.
  EXPECT_EQ(engine.Position(s).value, 1000);
  ASSERT_TRUE(engine.Play(mixer, false));
  engine.PullOutput(out.data(), 500);
  // 1000 frames before the pause plus 500 after it.
  EXPECT_EQ(engine.Position(mixer).value, 1500);
  ASSERT_TRUE(engine.Play(mixer, true));  // restart: the mixer counts from 0 again
  EXPECT_EQ(engine.Position(mixer).value, 0);
  ASSERT_TRUE(engine.Stop(mixer));
  EXPECT_EQ(engine.State(mixer), PlayState::kStopped);
  // Setting a mixer's position to 0 is allowed, unlike the frame 10 refused earlier.
  EXPECT_TRUE(engine.SetPosition(mixer, Frames(0)));
}

TEST(Lifecycle, TopLevelChannelsAreSummed) {
  Engine engine;
  ASSERT_TRUE(engine.Start(OutputChoice::kNone).ok());
  const Channel main = engine.CreateMixer(MixerKind::kPlaying);
  const Channel test = engine.CreateMixer(MixerKind::kPlaying);
  const Channel preview = engine.CreateStream(MakeConstant(1000, 0.125f), StreamKind::kPlayable);
  engine.AddSource(main, engine.CreateStream(MakeConstant(1000, 0.5f), StreamKind::kDecode));
  engine.AddSource(test, engine.CreateStream(MakeConstant(1000, 0.25f), StreamKind::kDecode));
  EXPECT_FALSE(engine.AddSource(main, preview));  // a playable stream sounds by itself
  engine.Play(main, true);
  engine.Play(test, true);
  engine.Play(preview, true);
  std::array<float, 200> out;
  engine.PullOutput(out.data(), 100);
  // All top-level channels are summed: 0.5 + 0.25 + 0.125 = 0.875.
  EXPECT_EQ(out[0], 0.875f);
}

// A sync callback that stops the channel its context points to.
void StopMixer(const SyncEvent& e) { e.engine->Stop(*static_cast<Channel*>(e.context)); }

TEST(Lifecycle, DecodingMixerStoppedInASyncEndsTheRender) {
  Engine engine;
  Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
  const Channel s = engine.CreateStream(MakeConstant(10000, 0.5f), StreamKind::kDecode);
  engine.AddSource(mixer, s);
  // The sync stops the mixer at frame 300, in the middle of a 1000-frame render.
  engine.SetPositionSync(s, Frames(300), SyncMode::kOnce, &StopMixer, 0, &mixer);
  std::vector<float> out(1000 * 2);
  // The render returns only the 300 frames made before the stop.
  EXPECT_EQ(engine.RenderDecoding(mixer, out.data(), 1000), 300);
  EXPECT_EQ(engine.State(mixer), PlayState::kStopped);
  // A stopped decoding mixer renders nothing.
  EXPECT_EQ(engine.RenderDecoding(mixer, out.data(), 1000), 0);
}

// With an output thread running, changes from this thread are queued; what they set reads back
// at once, and they apply in order before the next render.
TEST(Lifecycle, QueuedChangesReadBackAndApplyInOrder) {
  Engine engine;
  ASSERT_TRUE(engine.Start(OutputChoice::kNull).ok());
  const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
  const Channel s = engine.CreateStream(
      testing::MakeSource(50000, [](int64_t i) { return static_cast<float>(i) / 65536.0f; }),
      StreamKind::kDecode);
  ASSERT_TRUE(engine.AddSource(mixer, s));
  // A hundred seeks are queued; the position reads back as the last one, 990.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(engine.SetPosition(s, Frames(i * 10)));
  EXPECT_EQ(engine.Position(s).value, 990);
  ASSERT_TRUE(engine.SetRate(s, 22050));
  EXPECT_EQ(engine.Rate(s), 22050);
  std::vector<float> out(10 * 2);
  // The render first applies the queued changes in order, so output frame 0 is source frame 990.
  ASSERT_EQ(engine.RenderDecoding(mixer, out.data(), 10), 10);
  EXPECT_FLOAT_EQ(out[0], 990.0f / 65536.0f);
  // Ten output frames at half rate move the source 5 frames: 990 + 5 = 995.
  EXPECT_EQ(engine.Position(s).value, 995);
  engine.StopOutput();
}

TEST(Lifecycle, DirectReadsOfADecodeStream) {
  Engine engine;
  const Channel s =
      engine.CreateStream(testing::MakeSource(3000, [](int64_t i) { return i % 2 ? 0.5f : -1.5f; }),
                          StreamKind::kDecode);
  engine.SetPosition(s, Frames(1000));
  std::vector<int16_t> pcm(4000 * 2);
  // 4000 frames are asked for, but only 2000 remain from frame 1000.
  EXPECT_EQ(engine.ReadFrames16(s, pcm.data(), 4000), 2000);
  // Frame 1000 is even, so its -1.5 clips to -32768; pcm[2] is frame 1001, where 0.5 becomes
  // 16384.
  EXPECT_EQ(pcm[0], -32768);  // clipped
  EXPECT_EQ(pcm[2], 16384);
  EXPECT_EQ(engine.Position(s).value, 3000);
}

// A decoder whose first seek fails, as a damaged file's can.
class FirstSeekFails : public testing::PcmDecoder {
 public:
  using PcmDecoder::PcmDecoder;
  // The post-increment makes only the first call fail; later calls pass through to PcmDecoder.
  bool Seek(int64_t frame) override { return !first_++ ? false : PcmDecoder::Seek(frame); }

 private:
  int first_ = 0;
};

TEST(Lifecycle, AFailedSeekReadsAsSilenceNotAsTheWrongPartOfTheFile) {
  constexpr int64_t kFrames = 40000;
  // Values start at 1/65536, so no source frame is 0 and a 0 can only mean silence.
  auto value = [](int64_t i) { return static_cast<float>(i + 1) / 65536.0f; };
  std::vector<float> samples(2 * kFrames);
  for (int64_t i = 0; i < kFrames; ++i) samples[2 * i] = samples[2 * i + 1] = value(i);
  Engine engine;
  const Channel s = engine.CreateStream(std::make_unique<FirstSeekFails>(std::move(samples), 2),
                                        StreamKind::kDecode);
  engine.SetPosition(s, Frames(20000));
  std::vector<float> out(2 * 20000);
  ASSERT_EQ(engine.ReadFrames(s, out.data(), 20000), 20000);
  for (int64_t i = 0; i < 20000; ++i) {
    // Silent frames are allowed, but any frame that sounds must be the right frame of the file.
    if (out[2 * i] != 0.0f) {
      ASSERT_EQ(out[2 * i], value(20000 + i)) << "frame " << i;
    }
  }
  // The next refill seeks again and reads on from the right place.
  EXPECT_EQ(out[2 * 19999], value(39999));
}

// A decoder whose deletion makes the output pull a block, as a real output thread would while
// a freed stream's decoder and file buffer are being deleted.
class PullsWhenDeleted : public testing::PcmDecoder {
 public:
  // 2000 floats in stereo are 1000 frames of 0.25.
  explicit PullsWhenDeleted(Engine* engine)
      : PcmDecoder(std::vector<float>(2000, 0.25f), 2), engine_(engine) {}
  ~PullsWhenDeleted() override {
    // The pull runs on its own thread and is joined, so it happens while the destructor runs.
    std::thread([this] {
      std::array<float, 512> out;
      engine_->PullOutput(out.data(), 256);
    }).join();
  }

 private:
  Engine* engine_;
};

TEST(Output, ABlockIsLostOnlyWhileTheEngineIsHeldNotWhileFreedObjectsAreDeleted) {
  Engine engine;
  ASSERT_TRUE(engine.Start(OutputChoice::kNone).ok());
  const Channel s =
      engine.CreateStream(std::make_unique<PullsWhenDeleted>(&engine), StreamKind::kDecode);
  ASSERT_TRUE(engine.Free(s));
  // Deleting the freed decoder pulls a block here, and that pull must not count as an underrun.
  engine.CollectGarbage();
  EXPECT_EQ(engine.OutputUnderruns(), 0);

  std::array<float, 512> out;
  // A pull made while Exclusive holds the engine loses its block and counts one underrun.
  engine.Exclusive([&] { std::thread([&] { engine.PullOutput(out.data(), 256); }).join(); });
  EXPECT_EQ(engine.OutputUnderruns(), 1);
}

// A song's decoder that counts how many are alive: each holds its whole file, so the count is
// the memory a long render keeps.
class CountedDecoder : public Decoder {
 public:
  // Wraps an opened file's decoder and passes every call through, counting it in live while it
  // exists.
  explicit CountedDecoder(std::unique_ptr<Decoder> file) : file_(std::move(file)) { ++live; }
  ~CountedDecoder() override { --live; }
  AudioFormat Format() const override { return file_->Format(); }
  int64_t LengthFrames() const override { return file_->LengthFrames(); }
  int64_t Read(float* out, int64_t frames) override { return file_->Read(out, frames); }
  bool Seek(int64_t frame) override { return file_->Seek(frame); }
  int64_t Position() const override { return file_->Position(); }

  // One atomic counter shared by all instances, read from the rendering thread's syncs.
  static inline std::atomic<int> live{0};

 private:
  std::unique_ptr<Decoder> file_;
};

// A render of many songs, each opened and added by a sync of the one before, on the rendering
// thread (as an export prepares its next songs).
struct LongRender {
  Channel mixer;
  std::string path;
  // The number of songs to start in all; created counts those started so far.
  int songs = 0;
  int created = 0;
  int max_live = 0;
  std::string error;
};

// Each song lasts 2000 frames and the next starts at its frame 1500, so songs overlap by 500
// frames.
constexpr int64_t kSongFrames = 2000;
constexpr int64_t kNextSongAt = 1500;

// Opens the next song, wraps it in CountedDecoder, adds it to the mixer, and sets the sync that
// will start the song after it.
void StartNextSong(const SyncEvent& e) {
  auto* run = static_cast<LongRender*>(e.context);
  // Once enough songs are started, or after any error, the chain stops.
  if (run->created == run->songs || !run->error.empty()) return;
  std::unique_ptr<Decoder> file = OpenDecoder(run->path, &run->error);
  if (!file) return;
  const Channel song = e.engine->CreateStream(std::make_unique<CountedDecoder>(std::move(file)),
                                              StreamKind::kDecode);
  // If any step fails, the song number is recorded as an error and no further song is started.
  if (!song || !e.engine->AddSource(run->mixer, song) ||
      !e.engine->SetPositionSync(song, Frames(kNextSongAt), SyncMode::kOnce, &StartNextSong, 0,
                                 run)) {
    run->error = "song " + std::to_string(run->created + 1) + " cannot be played";
    return;
  }
  ++run->created;
  // The live count read just after a song starts is the peak this test bounds.
  run->max_live = std::max(run->max_live, CountedDecoder::live.load());
}

TEST(Lifecycle, ARenderOfThousandsOfSongsKeepsOnlyTheSongsThatSound) {
  test::TempDir dir;
  LongRender run;
  run.path = dir.File("song.wav");
  ASSERT_TRUE(test::WriteWav(run.path, test::MakeChirpAndNoise(kSongFrames), 2));
  // 2 × kCapacity + 100 songs, more than ChannelTable::kCapacity holds at once.
  run.songs = 2 * ChannelTable::kCapacity + 100;
  Engine engine;
  run.mixer = engine.CreateMixer(MixerKind::kDecoding);
  // The first song is started by calling the callback directly with a hand-built SyncEvent.
  StartNextSong(SyncEvent{&engine, {}, {}, 0, &run});
  std::vector<float> block(2 * 1024);
  // 1024-frame blocks until every song has started and the last one has played its 2000 frames.
  for (int64_t done = 0; done < run.songs * kNextSongAt + kSongFrames;) {
    ASSERT_EQ(engine.RenderDecoding(run.mixer, block.data(), 1024), 1024);
    done += 1024;
  }
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.created, run.songs);
  // Two songs overlap; a block may end one more before the songs it freed are deleted.
  EXPECT_LE(run.max_live, 4);
  // Freeing the mixer frees the songs still on it, so no CountedDecoder is left.
  engine.Free(run.mixer);
  EXPECT_EQ(CountedDecoder::live.load(), 0);
}

TEST(Output, EnvironmentSelectsTheNullDevice) {
  const char* previous = std::getenv("TUNEWRIGHT_AUDIO");
  // The previous value is kept so the variable can be restored after the test.
  const std::string saved = previous ? previous : "";
  setenv("TUNEWRIGHT_AUDIO", "null", 1);
  Engine engine;
  // Before Start no output runs.
  EXPECT_EQ(engine.RunningOutput(), OutputChoice::kNone);
  ASSERT_TRUE(engine.Start(OutputChoice::kFromEnvironment).ok());
  EXPECT_EQ(engine.RunningOutput(), OutputChoice::kNull);
  engine.StopOutput();
  EXPECT_EQ(engine.RunningOutput(), OutputChoice::kNone);
  // Restores the variable, or removes it if it was not set before.
  if (previous) {
    setenv("TUNEWRIGHT_AUDIO", saved.c_str(), 1);
  } else {
    unsetenv("TUNEWRIGHT_AUDIO");
  }
}

TEST(Spectrum, ShowsASinesBinOfWhatTheMixerPlayed) {
  Engine engine;
  ASSERT_TRUE(engine.Start(OutputChoice::kNone).ok());
  const Channel mixer = engine.CreateMixer(MixerKind::kPlaying);
  std::array<float, 1024> bins{};
  // With nothing played yet there is no spectrum to return.
  EXPECT_FALSE(engine.Spectrum(mixer, &bins));  // nothing played yet
  // Bin 100 of a 2048-point FFT at 44100 Hz.
  const double hz = 100.0 * 44100.0 / 2048.0;
  engine.AddSource(mixer,
                   engine.CreateStream(testing::MakeSine(44100, hz, 1.0f), StreamKind::kDecode));
  engine.Play(mixer, true);
  std::vector<float> out(4096 * 2);
  // 4096 frames are pulled, twice the 2048-point window.
  engine.PullOutput(out.data(), 4096);
  ASSERT_TRUE(engine.Spectrum(mixer, &bins));
  // A full-scale sine centred on bin 100 reads near 1 there and below 0.01 at bin 300.
  EXPECT_NEAR(bins[100], 1.0f, 0.05f);
  EXPECT_LT(bins[300], 0.01f);
}

}  // namespace
}  // namespace tw::engine

namespace tw::engine {
namespace {

// A sync callback that sets the rate of the channel in its context to 44100 plus the sync's user
// value.
void RetuneOther(const SyncEvent& e) {
  e.engine->SetRate(*static_cast<Channel*>(e.context), 44100.0 + static_cast<double>(e.user));
}

// Main-thread and worker calls racing the output thread: meant for ./tw test-tsan. Bounded by
// the work done, not by time.
TEST(Concurrency, CallsFromOtherThreadsWhileTheOutputPlays) {
  Engine engine;
  ASSERT_TRUE(engine.Start(OutputChoice::kNull).ok());
  const Channel mixer = engine.CreateMixer(MixerKind::kPlaying);
  Channel a = engine.CreateStream(testing::MakeSine(44100 * 60, 220, 0.3f), StreamKind::kDecode);
  Channel b = engine.CreateStream(testing::MakeSine(44100 * 60, 330, 0.3f), StreamKind::kDecode);
  engine.AddSource(mixer, a);
  engine.AddSource(mixer, b);
  // b's volume effect is changed on every turn of the main loop below.
  const Effect level = engine.AddVolumeEffect(b, {0.8f, -1.0f, 0.0});
  engine.Play(mixer, true);

  // The worker creates, plays, reads and frees 200 playable streams while the main thread changes
  // a and b.
  std::thread worker([&engine] {
    for (int i = 0; i < 200; ++i) {
      const Channel preview =
          engine.CreateStream(testing::MakeConstant(2000, 0.01f), StreamKind::kPlayable);
      engine.Play(preview, true);
      engine.Position(preview);
      engine.Free(preview);
    }
  });
  std::array<float, 1024> bins{};
  // The loop ends once the mixer has played a quarter second, or after 200000 turns.
  for (int i = 0; engine.Position(mixer).value < 44100 / 4 && i < 200000; ++i) {
    engine.SetRate(a, 43000.0 + i % 2000);
    engine.SetVolumeEffect(level, {0.5f + 0.0001f * (i % 1000), -1.0f, 0.01});
    // A sync 100 frames ahead on a retunes b, and every third one is removed at once.
    const Sync sync = engine.SetPositionSync(a, Frames(engine.Position(a).value + 100),
                                             SyncMode::kOnce, &RetuneOther, i % 500, &b);
    if (i % 3 == 0) engine.RemoveSync(sync);
    engine.Spectrum(mixer, &bins);
    engine.State(b);
  }
  worker.join();
  EXPECT_GE(engine.Position(mixer).value, 44100 / 4);
  EXPECT_EQ(engine.State(a), PlayState::kPlaying);
  engine.StopOutput();
}

// Direct reads of fresh streams, each then handed to the playing mixer, where it ends and is
// freed by the output thread while the next one is read: meant for ./tw test-tsan too.
TEST(Concurrency, DirectReadsWhileTheOutputPlays) {
  Engine engine;
  ASSERT_TRUE(engine.Start(OutputChoice::kNull).ok());
  const Channel mixer = engine.CreateMixer(MixerKind::kPlaying);
  engine.AddSource(
      mixer, engine.CreateStream(testing::MakeSine(44100 * 60, 220, 0.3f), StreamKind::kDecode));
  engine.Play(mixer, true);
  std::vector<float> out(1000 * 2);
  // Fewer than the mixer's 32 sources, even if none has ended yet.
  for (int i = 0; i < 25; ++i) {
    const Channel s = engine.CreateStream(
        testing::MakeSource(3000, [](int64_t f) { return static_cast<float>(f) / 65536.0f; }),
        StreamKind::kDecode);
    // The source is 3000 frames long, and frames 1000 to 1999 are read directly.
    ASSERT_TRUE(engine.SetPosition(s, Frames(1000)));
    ASSERT_EQ(engine.ReadFrames(s, out.data(), 1000), 1000);
    // The last frame read is source frame 1999, value 1999/65536.
    ASSERT_EQ(out[2 * 999], 1999.0f / 65536.0f);
    ASSERT_TRUE(engine.AddSource(mixer, s));
    // After the hand-over to the playing mixer, direct reads return 0.
    EXPECT_EQ(engine.ReadFrames(s, out.data(), 1000), 0);
  }
  engine.StopOutput();
}

}  // namespace
}  // namespace tw::engine
