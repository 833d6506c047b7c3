// Decoding speed per format in times real time: a minute of synthetic stereo audio encoded
// once per format, then decoded whole in 4096-frame blocks as the read-ahead would, and
// 1000 random seeks each followed by one block.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/decoder.h"
#include "engine/decode_fixtures.h"

namespace {

// An external encoder and its command template; a null program means the file is written directly
// from the samples.
struct Format {
  const char* name;
  const char* extension;
  const char* program;
  // {in} and {out} are each substituted once by Replace.
  const char* command;  // {in}, {out}
};

constexpr Format kFormats[] = {
    {"WAV", "wav", nullptr, nullptr},
    {"AIFF", "aiff", nullptr, nullptr},
    {"MP3 192k", "mp3", "lame", "lame --quiet -b 192 {in} {out}"},
    {"MP3 V2", "mp3", "lame", "lame --quiet -V 2 {in} {out}"},
    {"MP2 192k", "mp2", "twolame", "twolame --quiet -b 192 {in} {out}"},
    {"Ogg q5", "ogg", "oggenc", "oggenc -Q -q 5 -o {out} {in}"},
};

// Replaces only the first occurrence, which is enough because each placeholder appears once per
// command.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
  constexpr int64_t kFrames = 60 * tw::test::kRate;
  tw::test::TempDir dir;
  const std::vector<int16_t> source = tw::test::MakeChirpAndNoise(kFrames);
  const std::string wav = dir.File("source.wav");
  tw::test::WriteWav(wav, source, 2);
  std::printf("%-10s %10s %12s %16s\n", "format", "open ms", "decode x RT", "1000 seeks ms");
  int index = 0;
  for (const Format& f : kFormats) {
    // The index prefix keeps the two MP3 encodes from writing the same file.
    const std::string path =
        dir.File("bench" + std::to_string(index++) + "." + std::string(f.extension));
    if (!f.program) {
      std::string(f.extension) == "wav" ? tw::test::WriteWav(path, source, 2)
                                        : tw::test::WriteAiff(path, source, 2);
    } else if (!tw::test::HaveProgram(f.program) ||
               !tw::test::RunQuietly(Replace(Replace(f.command, "{in}", wav), "{out}", path))) {
      // A missing or failing encoder skips that format instead of ending the run.
      std::printf("%-10s skipped: %s missing or failed\n", f.name, f.program);
      continue;
    }
    const auto open_start = std::chrono::steady_clock::now();
    auto decoder = tw::engine::OpenDecoder(path);
    const double open_ms = 1000 * Seconds(std::chrono::steady_clock::now() - open_start);
    if (!decoder) {
      std::printf("%-10s failed to open\n", f.name);
      continue;
    }
    // One block holds 4096 interleaved stereo frames.
    std::vector<float> block(4096 * 2);
    double decoded_seconds = 0;
    const auto decode_start = std::chrono::steady_clock::now();
    // Three full passes from frame 0; speed is decoded audio time over wall time, so 180 s decoded
    // in 0.9 s prints 200.
    for (int pass = 0; pass < 3; ++pass) {
      decoder->Seek(0);
      int64_t frames = 0, got = 0;
      while ((got = decoder->Read(block.data(), 4096)) > 0) frames += got;
      decoded_seconds += static_cast<double>(frames) / tw::test::kRate;
    }
    const double speed = decoded_seconds / Seconds(std::chrono::steady_clock::now() - decode_start);
    // A fixed seed makes the seek positions repeat from run to run.
    std::mt19937 random(1);
    // Positions cover every frame from 0 to the last one inclusive.
    std::uniform_int_distribution<int64_t> position(0, decoder->LengthFrames() - 1);
    const auto seek_start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
      decoder->Seek(position(random));
      // One block after each seek is timed too, since a seek alone may defer its work to the next
      // read.
      decoder->Read(block.data(), 4096);
    }
    const double seeks_ms = 1000 * Seconds(std::chrono::steady_clock::now() - seek_start);
    std::printf("%-10s %10.1f %12.0f %16.1f\n", f.name, open_ms, speed, seeks_ms);
  }
  return 0;
}
