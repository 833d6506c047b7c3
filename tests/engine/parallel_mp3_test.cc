// The MP3 encoded in segments on several threads: one stream of the exact length, with joins
// no decoder can tell from the rest, and one Info tag that says so.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio_file_writer.h"
#include "engine/mp3_info_tag.h"

namespace tw::engine {
namespace {

constexpr int kSegmentFrames = 24;  // small, so that a few seconds hold many joins

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("tw_parallel_mp3_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// A logarithmic sweep from 40 Hz to 16 kHz, the right channel a quarter turn behind.
std::vector<float> Sweep(int64_t frames) {
  std::vector<float> audio(static_cast<size_t>(2 * frames));
  const double f0 = 40, f1 = 16000, seconds = static_cast<double>(frames) / 44100;
  const double k = std::log(f1 / f0) / seconds;
  for (int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / 44100;
    const double phase = 2 * std::numbers::pi * f0 * (std::exp(k * t) - 1) / k;
    audio[2 * i] = static_cast<float>(0.5 * std::sin(phase));
    audio[2 * i + 1] = static_cast<float>(0.5 * std::sin(phase - std::numbers::pi / 2));
  }
  return audio;
}

bool Encode(std::unique_ptr<AudioFileWriter> writer, const std::vector<float>& audio) {
  if (!writer) return false;
  // Odd pieces, so that segments fill across calls.
  const int64_t frames = static_cast<int64_t>(audio.size() / 2);
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min<int64_t>(3001, frames - done);
    if (!writer->Write(audio.data() + 2 * done, n)) return false;
    done += n;
  }
  return writer->Finish();
}

// The decoded stereo samples, with the delay and padding of the Info tag removed (mpg123's
// gapless decoding); empty on any decoding error.
std::vector<float> Decode(const std::string& path) {
  mpg123_init();
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  std::vector<float> pcm;
  if (!mh) return pcm;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0.0);
  mpg123_format_none(mh);
  mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
    std::vector<unsigned char> buffer(1 << 16);
    size_t bytes = 0;
    int rc = MPG123_OK;
    do {
      rc = mpg123_read(mh, buffer.data(), buffer.size(), &bytes);
      const auto* f = reinterpret_cast<const float*>(buffer.data());
      pcm.insert(pcm.end(), f, f + bytes / sizeof(float));
    } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
    if (rc != MPG123_DONE) pcm.clear();
    mpg123_close(mh);
  }
  mpg123_delete(mh);
  return pcm;
}

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every frame after the first is a whole MPEG-1 Layer III frame, up to the file's end.
int64_t FramesAfterTheTag(const std::vector<unsigned char>& file) {
  size_t at = static_cast<size_t>(Mp3FrameLength(file.data(), file.size()));
  int64_t frames = 0;
  while (at < file.size()) {
    const int length = Mp3FrameLength(file.data() + at, file.size() - at);
    if (length <= 0) return -1;
    at += static_cast<size_t>(length);
    ++frames;
  }
  return at == file.size() ? frames : -1;
}

TEST(ParallelMp3, DecodesToTheExactLengthWithTheWholeStreamInItsTag) {
  // Shorter than a segment, a segment exactly, a segment's end plus its look-ahead, many.
  for (const int64_t frames : {int64_t{1000}, int64_t{kSegmentFrames * 1152},
                               int64_t{(kSegmentFrames + 4) * 1152}, int64_t{44100 * 3 + 123}}) {
    SCOPED_TRACE(frames);
    const std::vector<float> audio = Sweep(frames);
    const std::string path = TempPath("joined.mp3"), serial_path = TempPath("serial.mp3");
    std::string error;
    ASSERT_TRUE(Encode(OpenParallelMp3Writer(path, &error, 3, kSegmentFrames), audio)) << error;
    ASSERT_TRUE(Encode(OpenMp3Writer(serial_path, &error), audio)) << error;
    EXPECT_EQ(Decode(path).size(), audio.size());

    const std::vector<unsigned char> file = FileBytes(path);
    const std::optional<Mp3InfoTag> tag = ReadMp3InfoTag(file.data(), file.size());
    ASSERT_TRUE(tag.has_value());
    EXPECT_TRUE(tag->tag_crc_valid);
    EXPECT_EQ(tag->frames, FramesAfterTheTag(file));
    EXPECT_EQ(tag->bytes, static_cast<int64_t>(file.size()));
    EXPECT_EQ(tag->music_length, static_cast<int64_t>(file.size()));
    const size_t tag_size = static_cast<size_t>(Mp3FrameLength(file.data(), file.size()));
    EXPECT_EQ(tag->music_crc, Mp3TagCrc(file.data() + tag_size, file.size() - tag_size));
    EXPECT_EQ(tag->delay, 576);
    EXPECT_EQ(tag->frames * 1152 - tag->delay - tag->padding, frames);
    // One encoder running through counts the same frames, delay and padding.
    const std::vector<unsigned char> serial = FileBytes(serial_path);
    const std::optional<Mp3InfoTag> serial_tag = ReadMp3InfoTag(serial.data(), serial.size());
    ASSERT_TRUE(serial_tag.has_value());
    EXPECT_EQ(tag->frames, serial_tag->frames);
    EXPECT_EQ(tag->delay, serial_tag->delay);
    EXPECT_EQ(tag->padding, serial_tag->padding);
    std::filesystem::remove(path);
    std::filesystem::remove(serial_path);
  }
}

// The loudest error (decoded less original) within each 1152-sample block.
std::vector<double> BlockErrors(const std::vector<float>& decoded,
                                const std::vector<float>& audio) {
  std::vector<double> blocks(audio.size() / 2 / 1152 + 1, 0.0);
  for (size_t i = 0; i < audio.size() && i < decoded.size(); ++i) {
    const size_t block = i / 2 / 1152;
    blocks[block] = std::max(blocks[block], std::fabs(double{decoded[i]} - audio[i]));
  }
  return blocks;
}

// A sweep through many joins, decoded: sample-aligned with the original, its error at the
// joins no larger than between them, and overall as small as one encoder's.
TEST(ParallelMp3, ASweepPassesTheJoinsWithoutClicks) {
  const int64_t frames = 44100 * 5;
  const std::vector<float> audio = Sweep(frames);
  const std::string path = TempPath("sweep.mp3"), serial_path = TempPath("sweep-serial.mp3");
  std::string error;
  ASSERT_TRUE(Encode(OpenParallelMp3Writer(path, &error, 2, kSegmentFrames), audio)) << error;
  ASSERT_TRUE(Encode(OpenMp3Writer(serial_path, &error), audio)) << error;
  const std::vector<float> joined = Decode(path), serial = Decode(serial_path);
  ASSERT_EQ(joined.size(), audio.size());
  ASSERT_EQ(serial.size(), audio.size());
  const std::vector<double> errors = BlockErrors(joined, audio);
  const std::vector<double> serial_errors = BlockErrors(serial, audio);

  // A join lies where the decoder's output passes from one segment's frames to the next: the
  // encoder's delay (576) and the decoder's (529) before the segment's first frame. Its block
  // and the two beside it are compared with the blocks a little further away (the sweep's
  // error grows with its frequency) and with one encoder's error at the same place.
  int joins = 0;
  double worst_ratio = 0;
  for (int64_t frame = kSegmentFrames; frame * 1152 < frames; frame += kSegmentFrames) {
    const int64_t at = (frame * 1152 - 576 - 529) / 1152;
    if (at + 6 >= static_cast<int64_t>(errors.size())) break;
    double join = 0, around = 0, serial_join = 0;
    for (int64_t b = at - 1; b <= at + 1; ++b) {
      join = std::max(join, errors[b]);
      serial_join = std::max(serial_join, serial_errors[b]);
    }
    for (int64_t b : {at - 6, at - 5, at - 4, at + 4, at + 5, at + 6}) {
      around = std::max(around, errors[b]);
    }
    SCOPED_TRACE("join at frame " + std::to_string(frame));
    // A misaligned or clicking join would err by about the signal itself (0.5).
    EXPECT_LE(join, 1.5 * around + 1e-4);
    EXPECT_LE(join, 1.5 * serial_join + 1e-4);
    worst_ratio = std::max(worst_ratio, join / around);
    ++joins;
  }
  EXPECT_GE(joins, 6);
  double sum = 0, serial_sum = 0;
  for (size_t b = 0; b < errors.size(); ++b) {
    sum += errors[b];
    serial_sum += serial_errors[b];
  }
  EXPECT_LE(sum, serial_sum * 1.5);
  std::printf(
      "%d joins: worst error at a join / around it %.2f; mean block error %.5f, one "
      "encoder's %.5f\n",
      joins, worst_ratio, sum / errors.size(), serial_sum / errors.size());
  std::filesystem::remove(path);
  std::filesystem::remove(serial_path);
}

TEST(ParallelMp3, AFailedWriteIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string error;
  auto writer = OpenParallelMp3Writer("/dev/full", &error, 2, kSegmentFrames);
  ASSERT_NE(writer, nullptr) << error;
  const std::vector<float> audio = Sweep(44100 * 3);
  bool ok = true;
  for (int i = 0; i < 20 && ok; ++i) ok = writer->Write(audio.data(), 44100 * 3);
  EXPECT_FALSE(writer->Finish());
  EXPECT_FALSE(writer->error().empty());
}

}  // namespace
}  // namespace tw::engine
