// Resident memory of real file streams: a 5-minute MP3 and a 5-minute WAV written to a temporary
// folder, opened through the engine's file-stream API and played on a mixer that the null output
// pulls in real time. Streams hold their whole file in memory (the mixing thread never reads the
// disk), so each costs about its file's size.
//
// Then a long render as an export makes it: a decoding mixer pulled as fast as it goes, each
// song opened and added by a sync of the one before, on the rendering thread. Its resident memory
// must stay that of the few songs that sound, not grow with every song played.
#include <malloc.h>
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

// A render of `songs` songs of one file, each entering `next_at` frames after the one before.
struct LongRender {
  tw::engine::Channel mixer;
  std::string path;
  int64_t next_at = 0;
  int songs = 0;
  int created = 0;
  long max_rss = 0;
  std::string error;
};

void StartNextSong(const tw::engine::SyncEvent& e) {
  using namespace tw::engine;
  auto* run = static_cast<LongRender*>(e.context);
  run->max_rss = std::max(run->max_rss, StatusKb("VmRSS"));
  if (run->created == run->songs || !run->error.empty()) return;
  const Channel song = e.engine->CreateStream(run->path, StreamKind::kDecode, &run->error);
  if (!song || !e.engine->AddSource(run->mixer, song) ||
      !e.engine->SetPositionSync(song, Frames(run->next_at), SyncMode::kOnce, &StartNextSong, 0,
                                 run)) {
    if (run->error.empty()) run->error = "song " + std::to_string(run->created + 1) + " failed";
    return;
  }
  ++run->created;
}

// Renders 1000 songs of 6 s, 5 s apart; returns false when the render stopped early.
bool MeasureLongRender(const std::string& wav) {
  using namespace tw::engine;
  constexpr int kSongs = 1000;
  constexpr int64_t kSongFrames = 44100 * 6;
  const long file_kb = static_cast<long>(std::filesystem::file_size(wav) / 1024);
  Engine engine;
  LongRender run;
  run.mixer = engine.CreateMixer(MixerKind::kDecoding);
  run.path = wav;
  run.next_at = 44100 * 5;
  run.songs = kSongs;
  // The first part's freed buffers would otherwise stay in the heap and hide what the songs take.
  malloc_trim(0);
  const long start_rss = StatusKb("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  StartNextSong(SyncEvent{&engine, {}, {}, 0, &run});
  std::vector<float> block(4096 * 2);
  const int64_t total = kSongs * run.next_at + kSongFrames;
  for (int64_t done = 0; done < total; done += 4096)
    engine.RenderDecoding(run.mixer, block.data(), 4096);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "long render: %d of %d songs (%ld kB file each) rendered, %.0f s of mix in %.1f s; VmRSS "
      "%ld kB at the start, at most %ld kB (%+ld kB) during the render%s%s\n",
      run.created, kSongs, file_kb, static_cast<double>(total) / 44100.0, seconds, start_rss,
      run.max_rss, run.max_rss - start_rss,
      run.error.empty() ? "" : "; stopped: ", run.error.c_str());
  return run.created == kSongs;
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

  const std::string song = dir.File("short.wav");
  if (!WriteWav(song, 44100 * 6)) {
    std::fprintf(stderr, "bench_mixer_memory: the long render's song cannot be written\n");
    return 1;
  }
  return MeasureLongRender(song) ? 0 : 1;
}
