/*
 * Checks the mixer encoders and the WAV writer. A decoding mixer with a sine source is rendered in
 * blocks between StartEncoder and StopEncoder, and the file is read back with mpg123 or libsndfile
 * to check its frame count, format and samples. OpenWavWriter is given a lowered RIFF size limit
 * to force RF64 output. Other tests check that a bad path, a playing mixer, a stop with no encoder
 * and a full device each report an error, and that a sync cannot free a mixer while its encoder
 * runs. Each file goes in the temp directory and is removed at the end.
 */
#include <gtest/gtest.h>
#include <mpg123.h>
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio_file_writer.h"
#include "engine/engine.h"
#include "engine/mixer_test_sources.h"

namespace tw::engine {
namespace {

// The process id in the name keeps test processes that run at the same time from sharing a file.
std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("tw_mixer_encoder_" + std::to_string(::getpid()) + "_" + name);
}

// Renders `frames` from a decoding mixer with a sine source, in odd-sized blocks, through an
// encoder writing `path`.
void RenderThroughEncoder(EncoderFormat format, const std::string& path, int64_t frames) {
  // The engine is never started, so RenderDecoding alone drives the mixer and the encoder.
  Engine engine;
  const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
  engine.AddSource(mixer,
                   engine.CreateStream(testing::MakeSine(frames, 440, 0.5f), StreamKind::kDecode));
  std::string error;
  // The encoder starts before the first render, so every frame pulled reaches the file.
  ASSERT_TRUE(engine.StartEncoder(mixer, format, path, &error)) << error;
  std::vector<float> block(1000 * 2);
  for (int64_t done = 0; done < frames;) {
    // Blocks of 777 frames, the last one shorter: 44177 frames are 56 blocks (43512 frames) plus
    // 665.
    const int64_t n = std::min<int64_t>(777, frames - done);
    ASSERT_EQ(engine.RenderDecoding(mixer, block.data(), n), n);
    done += n;
  }
  // StopEncoder finishes the file, and any write error comes back here.
  ASSERT_TRUE(engine.StopEncoder(mixer, &error)) << error;
}

// Decoded length in frames, with the encoder delay and padding that the LAME Info tag records
// removed by mpg123's gapless decoding.
int64_t Mp3Frames(const std::string& path) {
  mpg123_init();
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return -1;
  // Gapless decoding drops the encoder delay and padding, so the count can match the frames
  // rendered.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0.0);
  int64_t frames = -1;
  if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
    std::vector<unsigned char> buffer(1 << 16);
    size_t bytes = 0;
    int64_t total = 0;
    int rc = MPG123_OK;
    // MPG123_NEW_FORMAT does not end the loop; only a different return code does.
    while ((rc = mpg123_read(mh, buffer.data(), buffer.size(), &bytes)) == MPG123_OK ||
           rc == MPG123_NEW_FORMAT) {
      total += static_cast<int64_t>(bytes);
    }
    // The bytes from the last call, the one that ended the loop, are added here.
    total += static_cast<int64_t>(bytes);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    mpg123_getformat(mh, &rate, &channels, &encoding);
    // A frame count is given only for a clean end at 44.1 kHz stereo; anything else returns -1.
    if (rc == MPG123_DONE && rate == 44100 && channels == 2) {
      // Bytes divided by 2 channels times the sample size: 529692 bytes of 16-bit audio give
      // 132423 frames.
      frames = total / (2 * mpg123_encsize(encoding));
    }
    mpg123_close(mh);
  }
  mpg123_delete(mh);
  return frames;
}

TEST(Encoder, Mp3DecodesToExactlyTheFramesPulled) {
  const std::string path = TempPath("mix.mp3").string();
  // 132300 + 123 = 132423 frames, so the end does not fall on a block or second boundary.
  constexpr int64_t kFrames = 44100 * 3 + 123;
  RenderThroughEncoder(EncoderFormat::kMp3_320, path, kFrames);
  EXPECT_EQ(Mp3Frames(path), kFrames);
  // 320 kbit/s for about 3 s.
  const auto size = std::filesystem::file_size(path);
  // 320 kbit/s for 3 s is 120000 bytes, and the bounds leave room for headers and rounding.
  EXPECT_GT(size, 115000u);
  EXPECT_LT(size, 130000u);
  std::filesystem::remove(path);
}

TEST(Encoder, WavHoldsExactlyTheFramesPulled) {
  const std::string path = TempPath("mix.wav").string();
  constexpr int64_t kFrames = 44100 + 77;
  RenderThroughEncoder(EncoderFormat::kWav16, path, kFrames);
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.frames, kFrames);
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_EQ(info.channels, 2);
  // The WAV16 format must write 16-bit PCM samples.
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
  std::vector<short> pcm(200);
  sf_readf_short(file, pcm.data(), 100);
  // The left sample of frame 10 is 0.5 × 32767 × sin(2π·440·10/44100), within 2 for rounding.
  EXPECT_NEAR(pcm[2 * 10], 0.5 * 32767 * std::sin(2 * std::numbers::pi * 440 * 10 / 44100.0), 2);
  sf_close(file);
  std::filesystem::remove(path);
}

// A WAV whose sizes pass the 32 bits of a RIFF header is written as RF64. The limit is lowered
// so that a few thousand bytes cross it: at the limit the file is still RIFF, one byte below it
// RF64, and libsndfile reads the exact frames and samples back from either.
TEST(Encoder, WavPastTheRiffLimitBecomesRf64) {
  constexpr int64_t kFrames = 1000;
  // 2 channels × 2 bytes gives 4 bytes per frame, so 1000 frames make a RIFF size of 4072 and a
  // file of 4080 bytes.
  constexpr uint64_t kRiffSize = 72 + 4 * kFrames;  // the file less its first 8 bytes
  const std::vector<float> edges = {0.5f, -1.0f, 1.0f, 2.0f, -2.0f, 0.25f};
  std::vector<float> audio(2 * kFrames, 0.0f);
  std::copy(edges.begin(), edges.end(), audio.begin());
  struct Case {
    uint64_t limit;
    int major_format;
  };
  // With the default limit or a limit equal to the size the file stays WAV; one byte below it, the
  // file is RF64.
  for (const Case& c : {Case{kRiffSizeLimit, SF_FORMAT_WAV}, Case{kRiffSize, SF_FORMAT_WAV},
                        Case{kRiffSize - 1, SF_FORMAT_RF64}}) {
    SCOPED_TRACE(c.limit);
    const std::string path = TempPath("rf64.wav").string();
    std::string error;
    auto writer = OpenWavWriter(path, &error, c.limit);
    ASSERT_NE(writer, nullptr) << error;
    // Two writes of 600 and 400 frames check that appended blocks land in order.
    ASSERT_TRUE(writer->Write(audio.data(), 600));
    ASSERT_TRUE(writer->Write(audio.data() + 2 * 600, kFrames - 600));
    ASSERT_TRUE(writer->Finish()) << writer->error();
    // The file size is the same in all three cases, whether the header is RIFF or RF64.
    EXPECT_EQ(std::filesystem::file_size(path), kRiffSize + 8);

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.major_format);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(info.frames, kFrames);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    std::vector<short> pcm(2 * kFrames);
    EXPECT_EQ(sf_readf_short(file, pcm.data(), kFrames), kFrames);
    sf_close(file);
    // Values past ±1 are clipped to the int16 bounds, 0.5 becomes 16384 and 0.25 becomes 8192.
    EXPECT_EQ(std::vector<short>(pcm.begin(), pcm.begin() + 6),
              (std::vector<short>{16384, -32768, 32767, 32767, -32768, 8192}));
    std::filesystem::remove(path);
  }
}

TEST(Encoder, FailuresAreReported) {
  Engine engine;
  const Channel decoding = engine.CreateMixer(MixerKind::kDecoding);
  const Channel playing = engine.CreateMixer(MixerKind::kPlaying);
  for (const EncoderFormat format : {EncoderFormat::kMp3_320, EncoderFormat::kWav16}) {
    std::string error;
    // Opening fails in a directory that does not exist, and the message must name the path.
    EXPECT_FALSE(engine.StartEncoder(decoding, format, "/nonexistent-dir/mix.out", &error));
    EXPECT_NE(error.find("/nonexistent-dir/mix.out"), std::string::npos) << error;
    error.clear();
    // A playing mixer cannot take an encoder, for either format.
    EXPECT_FALSE(engine.StartEncoder(playing, format, TempPath("x").string(), &error));
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  // Stopping when no encoder runs fails and gives a message.
  EXPECT_FALSE(engine.StopEncoder(decoding, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Encoder, WriteFailureIsReportedAtStop) {
  // /dev/full opens but every write fails for lack of space.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Engine engine;
  const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
  std::string error;
  // The start succeeds because opening works; the failure appears only when data is written.
  ASSERT_TRUE(engine.StartEncoder(mixer, EncoderFormat::kMp3_320, "/dev/full", &error)) << error;
  std::vector<float> block(4096 * 2);
  for (int i = 0; i < 20; ++i) engine.RenderDecoding(mixer, block.data(), 4096);
  // The write errors from the 20 renders of 4096 frames are reported when the encoder stops.
  EXPECT_FALSE(engine.StopEncoder(mixer, &error));
  EXPECT_FALSE(error.empty());
}

// Shared between the test and TryToFreeMixer through the sync context pointer.
struct FreeAttempt {
  Channel mixer;
  int tries = 0;
  bool freed = false;
};

// A sync callback that counts its calls and records whether Free succeeded.
void TryToFreeMixer(const SyncEvent& e) {
  auto* attempt = static_cast<FreeAttempt*>(e.context);
  ++attempt->tries;
  attempt->freed = e.engine->Free(attempt->mixer);
}

// Freeing inside a sync could not finish the file there; the mixer stays, and the encoder is
// stopped and its file finished as usual.
TEST(Encoder, SyncCannotFreeAMixerWhoseEncoderRuns) {
  const std::string path = TempPath("kept.wav").string();
  Engine engine;
  const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
  const Channel s = engine.CreateStream(testing::MakeConstant(5000, 0.5f), StreamKind::kDecode);
  engine.AddSource(mixer, s);
  FreeAttempt attempt{mixer};
  engine.SetPositionSync(s, Frames(300), SyncMode::kOnce, &TryToFreeMixer, 0, &attempt);
  std::string error;
  ASSERT_TRUE(engine.StartEncoder(mixer, EncoderFormat::kWav16, path, &error)) << error;
  std::vector<float> block(1000 * 2);
  // The render still delivers all 1000 frames after the refused free at frame 300.
  EXPECT_EQ(engine.RenderDecoding(mixer, block.data(), 1000), 1000);
  EXPECT_EQ(attempt.tries, 1);
  EXPECT_FALSE(attempt.freed);
  ASSERT_TRUE(engine.StopEncoder(mixer, &error)) << error;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  // The file holds exactly the 1000 frames rendered before the stop.
  EXPECT_EQ(info.frames, 1000);
  sf_close(file);
  std::filesystem::remove(path);

  // With the encoder stopped, a sync may free it.
  engine.SetPositionSync(s, Frames(1500), SyncMode::kOnce, &TryToFreeMixer, 0, &attempt);
  engine.RenderDecoding(mixer, block.data(), 1000);
  EXPECT_TRUE(attempt.freed);
  // The mixer was freed inside that sync, so it now renders 0 frames.
  EXPECT_EQ(engine.RenderDecoding(mixer, block.data(), 1000), 0);
}

}  // namespace
}  // namespace tw::engine
