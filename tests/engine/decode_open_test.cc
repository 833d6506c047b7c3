// Opening by content: what is refused, and the whole-range helper for the waveform view.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/decoder.h"
#include "engine/engine.h"
#include "engine/read_frames.h"
#include "engine/decode_fixtures.h"

namespace tw::engine {
namespace {

TEST(DecodeOpenTest, NonAudioInputIsRefusedWithAMessage) {
  test::TempDir dir;
  // A directory with an audio extension, so the name alone cannot make it open.
  std::filesystem::create_directory(dir.File("folder.mp3"));
  test::Bytes text(4000, 'a');
  test::Bytes noise(20000);
  // Each byte depends only on its index, so every run writes the same noise file.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  // Headers that promise audio and then hold nothing decodable.
  test::Bytes opus = {'O', 'g', 'g', 'S', 0, 2};
  // Zeros up to 28 bytes, then the OpusHead marker, and no packet data after it.
  opus.resize(28, 0);
  for (char c : std::string("OpusHead")) opus.push_back(static_cast<uint8_t>(c));
  // A RIFF/WAVE header with a size of 4 and no chunks after it.
  test::Bytes empty_wav = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  test::Bytes id3_then_text = test::Id3v2Tag({"a", "b", "1999", "c"});
  // Text after a valid ID3v2 tag, so a tag alone must not pass as audio.
  id3_then_text.insert(id3_then_text.end(), text.begin(), text.end());
  const std::vector<std::pair<std::string, test::Bytes>> files = {
      {"empty.wav", {}},
      {"text.mp3", text},
      {"noise.ogg", noise},
      {"opus.ogg", opus},
      {"header_only.wav", empty_wav},
      {"id3_then_text.mp3", id3_then_text}};
  for (const auto& [name, bytes] : files) ASSERT_TRUE(test::WriteBytes(dir.File(name), bytes));

  // The two paths that were never written come first, then every written file.
  std::vector<std::string> paths = {dir.File("missing.mp3"), dir.File("folder.mp3")};
  for (const auto& file : files) paths.push_back(dir.File(file.first));
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_EQ(OpenDecoder(path, &error), nullptr);
    // The message must contain the full path so a user can tell which file failed.
    EXPECT_NE(error.find(path), std::string::npos) << "names the file: " << error;
    // Without an error pointer the call must still refuse the file and return null.
    EXPECT_EQ(OpenDecoder(path), nullptr) << "no message wanted";
    EXPECT_EQ(ProbeLengthSeconds(path), -1.0);
  }
}

// No packaged encoder writes layer I, so the frames are built by hand: 128 kbit/s stereo at
// 44.1 kHz, 136 bytes each, every subband unallocated, which decodes to silence.
TEST(DecodeOpenTest, OpensMpegLayerOne) {
  constexpr int kFrames = 20;
  test::Bytes stream;
  for (int i = 0; i < kFrames; ++i) {
    // Each frame is these 4 header bytes followed by zeros up to 136 bytes.
    const test::Bytes frame_header = {0xFF, 0xFF, 0x40, 0x00};
    stream.insert(stream.end(), frame_header.begin(), frame_header.end());
    stream.resize(stream.size() + 136 - 4, 0);
  }
  test::TempDir dir;
  ASSERT_TRUE(test::WriteBytes(dir.File("layer1.mp1"), stream));
  std::string error;
  auto decoder = OpenDecoder(dir.File("layer1.mp1"), &error);
  ASSERT_NE(decoder, nullptr) << error;
  EXPECT_EQ(decoder->Format().sample_rate, 44100);
  EXPECT_EQ(decoder->Format().channels, 2);
  EXPECT_EQ(decoder->LengthFrames(), kFrames * 384);
  const std::vector<float> decoded = test::DecodeAll(*decoder);
  // The output is interleaved stereo: 2 × 20 × 384 = 15360 zeros.
  EXPECT_EQ(decoded, std::vector<float>(2 * kFrames * 384, 0.0f));
}

TEST(DecodeOpenTest, KeepsTheFilesChannelCount) {
  test::TempDir dir;
  std::vector<int16_t> mono(5000);
  // Multiplying by 7 keeps neighbouring samples distinct, so a mixed-up read would not pass.
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<int16_t>(i * 7);
  ASSERT_TRUE(test::WriteWav(dir.File("mono.wav"), mono, 1));
  auto decoder = OpenDecoder(dir.File("mono.wav"));
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->Format().channels, 1);
  // The mono file stays at one channel, and its 5000 samples count as 5000 frames.
  EXPECT_EQ(decoder->LengthFrames(), 5000);
}

TEST(DecodeOpenTest, ReadFramesInt16GivesSixteenBitSourcesBackExactly) {
  test::TempDir dir;
  const std::vector<int16_t> source = test::MakeChirpAndNoise(30000);
  std::vector<int16_t> extremes = source;
  // The first frame holds both int16 extremes, so any scaling or clipping on the way back shows
  // up.
  extremes[0] = -32768;
  extremes[1] = 32767;
  ASSERT_TRUE(test::WriteAiff(dir.File("source.aiff"), extremes, 2));
  auto decoder = OpenDecoder(dir.File("source.aiff"));
  ASSERT_NE(decoder, nullptr);

  std::vector<int16_t> range;
  // 1000 stereo frames from frame 12345 give 2000 samples, compared from sample index 24690.
  EXPECT_EQ(ReadFramesInt16(*decoder, 12345, 1000, &range), 1000);
  ASSERT_EQ(range.size(), 2000u);
  EXPECT_TRUE(std::equal(range.begin(), range.end(), extremes.begin() + 2 * 12345));

  // Reading from frame 0 covers the two extreme samples in the first frame.
  EXPECT_EQ(ReadFramesInt16(*decoder, 0, 2, &range), 2);
  EXPECT_EQ(range, std::vector<int16_t>(extremes.begin(), extremes.begin() + 4));

  // A range past the end is cut to the length.
  EXPECT_EQ(ReadFramesInt16(*decoder, 29990, 1000, &range), 10);
  // The source is 30000 frames long, so 1000 frames from 29990 are cut to 10 frames, or 20
  // samples.
  EXPECT_EQ(range.size(), 20u);
  // A start past the end returns 0 and empties a range that held 20 samples.
  EXPECT_EQ(ReadFramesInt16(*decoder, 40000, 10, &range), 0);
  EXPECT_TRUE(range.empty());
}

// Through the engine, with and without an output thread (when one runs, the seek and the
// mixer's taking of the stream are queued for it).
TEST(DecodeOpenTest, EngineReadsSixteenBitWavBackExactlyFromWhereItWasSet) {
  test::TempDir dir;
  std::vector<int16_t> samples = test::MakeChirpAndNoise(20000);
  const int64_t at = 12345;
  // Extreme and near-extreme values in the first two frames at `at` test both bounds of the exact
  // read-back.
  for (const auto& [index, value] : std::vector<std::pair<int64_t, int16_t>>{
           {2 * at, -32768}, {2 * at + 1, 32767}, {2 * at + 2, 32000}, {2 * at + 3, -32000}}) {
    samples[static_cast<size_t>(index)] = value;
  }
  ASSERT_TRUE(test::WriteWav(dir.File("source.wav"), samples, 2));
  // kNone runs each call directly; kNull has an output thread, so the same calls go through its
  // queue.
  for (const OutputChoice output : {OutputChoice::kNone, OutputChoice::kNull}) {
    SCOPED_TRACE(output == OutputChoice::kNull ? "output running" : "no output");
    Engine engine;
    ASSERT_TRUE(engine.Start(output).ok());
    const Channel s = engine.CreateStream(dir.File("source.wav"), StreamKind::kDecode);
    ASSERT_TRUE(s);
    ASSERT_TRUE(engine.SetPosition(s, Frames(at)));
    std::vector<int16_t> read(3000 * 2);
    ASSERT_EQ(engine.ReadFrames16(s, read.data(), 3000), 3000);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), samples.begin() + 2 * at));
    // The position moves by the frames read: 12345 + 3000 = 15345.
    EXPECT_EQ(engine.Position(s).value, at + 3000);

    // Once a mixer takes it, it plays there and direct reads stop.
    const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
    ASSERT_TRUE(engine.AddSource(mixer, s));
    // Adding the stream to a mixer sets it playing.
    EXPECT_EQ(engine.State(s), PlayState::kPlaying);
    // Once the mixer owns the stream, a direct read returns 0 frames.
    EXPECT_EQ(engine.ReadFrames16(s, read.data(), 10), 0);
    engine.StopOutput();
  }
}

}  // namespace
}  // namespace tw::engine
