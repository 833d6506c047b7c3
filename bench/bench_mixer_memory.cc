// Resident memory of real file streams: a 5-minute MP3 and a 5-minute WAV written to a temporary
// folder, opened through the engine's file-stream API and played on a mixer that the null output
// pulls in real time. Streams hold their whole file in memory (the mixing thread never reads the
// disk), so each costs about its file's size.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/decode_fixtures.h"
#include "engine/engine.h"
#include "mixer_bench_sources.h"
#include "process_status.h"

namespace {

using tw::bench::StatusKb;

constexpr int64_t kFrames = 44100 * 300;

void PutLe(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A 16-bit stereo WAV of music-like PCM, written block by block so that making the fixture
// does not raise the peak this benchmark measures.
bool WriteWav(const std::string& path, int64_t frames) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t data = static_cast<uint32_t>(frames * 4);
  out.write("RIFF", 4);
  PutLe(out, 36 + data, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 2, 2);
  PutLe(out, 44100, 4);
  PutLe(out, 44100 * 4, 4);
  PutLe(out, 4, 2);
  PutLe(out, 16, 2);
  out.write("data", 4);
  PutLe(out, data, 4);
  tw::bench::LoopedPcmDecoder source(frames, 124.0, 1);
  std::vector<float> block(4096 * 2);
  for (int64_t n = 0; (n = source.Read(block.data(), 4096)) > 0;) {
    for (int64_t i = 0; i < 2 * n; ++i) {
      const long v = std::lrint(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f);
      PutLe(out, static_cast<uint32_t>(v), 2);
    }
  }
  return static_cast<bool>(out);
}

}  // namespace

int main() {
  using namespace tw::engine;
  tw::test::TempDir dir;
  const std::string wav = dir.File("song.wav");
  const std::string mp3 = dir.File("song.mp3");
  if (!WriteWav(wav, kFrames) || !tw::test::HaveProgram("lame") ||
      !tw::test::RunQuietly("lame --quiet -b 192 '" + wav + "' '" + mp3 + "'")) {
    std::fprintf(stderr,
                 "bench_mixer_memory: the fixtures cannot be written (is lame installed?)\n");
    return 1;
  }
  const long wav_kb = static_cast<long>(std::filesystem::file_size(wav) / 1024);
  const long mp3_kb = static_cast<long>(std::filesystem::file_size(mp3) / 1024);

  const long before = StatusKb("VmHWM");
  long started_rss = 0, mp3_rss = 0, wav_rss = 0, during = 0;
  {
    Engine engine;
    const StartResult started = engine.Start(OutputChoice::kNull);
    if (!started.ok()) {
      std::fprintf(stderr, "bench_mixer_memory: %s\n", started.message.c_str());
      return 1;
    }
    const Channel mixer = engine.CreateMixer(MixerKind::kPlaying);
    started_rss = StatusKb("VmRSS");
    std::string error;
    const Channel a = engine.CreateStream(mp3, StreamKind::kDecode, &error);
    mp3_rss = StatusKb("VmRSS");
    const Channel b = engine.CreateStream(wav, StreamKind::kDecode, &error);
    wav_rss = StatusKb("VmRSS");
    if (!a || !b) {
      std::fprintf(stderr, "bench_mixer_memory: %s\n", error.c_str());
      return 1;
    }
    engine.SetRate(a, 43000);
    engine.SetRate(b, 45000);
    engine.AddSource(mixer, a);
    engine.AddSource(mixer, b);
    engine.AddHighPass(mixer);
    engine.Play(mixer, true);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    during = StatusKb("VmHWM");
    std::printf("mixer memory: played %.2f s in 2 s of real time, %lld underruns\n",
                static_cast<double>(engine.Position(mixer).value) / 44100.0,
                static_cast<long long>(engine.OutputUnderruns()));
  }
  std::printf(
      "mixer memory: VmHWM %ld kB before the engine, VmRSS %ld kB with the engine started; "
      "opening the 5 min MP3 192k (%ld kB file) adds %ld kB, the 5 min WAV (%ld kB file) adds "
      "%ld kB; VmHWM %ld kB while both play (%+ld kB over the start)\n",
      before, started_rss, mp3_kb, mp3_rss - started_rss, wav_kb, wav_rss - mp3_rss, during,
      during - before);
  return 0;
}
