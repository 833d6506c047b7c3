// Offline render of a long two-source mix played from MP3 files (a rate change on every beat,
// volume ramps, the high-pass filter switched on and off), to PCM and to MP3 320k, compared with
// what decoding the same files and encoding the same length alone cost. The sources are encoded
// once, before any timing, with the lame command-line encoder.
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/decoder.h"
#include "engine/engine.h"
#include "engine/decode_fixtures.h"
#include "mixer_bench_sources.h"

namespace {

using namespace tw::engine;
using tw::bench::LoopedPcmDecoder;
using tw::bench::SecondsSince;

constexpr double kBpm = 124.0;
// 44100 * 60 / 124 is 21338.7, truncated to 21338 frames per beat.
constexpr int64_t kBeatFrames = static_cast<int64_t>(44100 * 60.0 / kBpm);
constexpr int64_t kBlock = 256;  // what the export's pump reads at a time

// Shared between SetUp and OnBeat through the sync's context pointer, so it must outlive the
// render; beat counts the beats of A fired so far.
struct Mix {
  Channel mixer;
  Channel a;
  Channel b;
  Effect a_level;
  Effect b_level;
  Effect filter;
  int64_t beat = 0;
};

// Every beat of A: retune B, every 16 beats start a level ramp, every 32 beats toggle the
// filter on B.
void OnBeat(const SyncEvent& e) {
  // Runs on the rendering thread each time A reaches its next beat.
  auto* mix = static_cast<Mix*>(e.context);
  Engine& engine = *e.engine;
  ++mix->beat;
  // beat % 7 - 3 runs from -3 to 3, so B's rate steps between 99 % and 101 % of 44100: beat 1
  // gives 44100 * (1 - 0.02 / 3), about 43806.
  engine.SetRate(mix->b, 44100.0 * (1.0 + 0.01 * static_cast<double>(mix->beat % 7 - 3) / 3.0));
  if (mix->beat % 16 == 0) {
    // Alternates direction: beat 16 ramps A down to 0.3 and B up to 1.0, beat 32 brings A back to
    // 1.0 and B to 0.5.
    const bool down = (mix->beat / 16) % 2 == 1;
    engine.SetVolumeEffect(mix->a_level, {down ? 0.3f : 1.0f, -1.0f, 2.0});
    engine.SetVolumeEffect(mix->b_level, {down ? 1.0f : 0.5f, -1.0f, 2.0});
  }
  if (mix->beat % 32 == 0) {
    if (mix->filter) {
      engine.RemoveEffect(mix->filter);
      // Resetting the handle marks the filter as off, so the next toggle adds it again.
      mix->filter = Effect{};
    } else {
      mix->filter = engine.AddHighPass(mix->b, {300.0, 0.7});
    }
  }
  // The sync fires once, so each beat sets the next one kBeatFrames past A's current position.
  engine.SetPositionSync(e.channel, Frames(engine.Position(e.channel).value + kBeatFrames),
                         SyncMode::kOnce, &OnBeat, 0, mix);
}

// Music-like PCM piped to lame as raw 16-bit little-endian stereo.
bool EncodeMp3(const std::string& path, int64_t frames, double bpm, uint32_t seed) {
  // Raw signed 16-bit little-endian stereo at 44.1 kHz on stdin; lame's stderr is discarded and
  // the path is quoted.
  const std::string command =
      "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -b 192 - '" + path +
      "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "w");
  if (!pipe) return false;
  LoopedPcmDecoder source(frames, bpm, seed);
  std::vector<float> block(4096 * 2);
  std::vector<unsigned char> bytes(4096 * 4);
  bool ok = true;
  for (int64_t n = 0; ok && (n = source.Read(block.data(), 4096)) > 0;) {
    for (int64_t i = 0; i < 2 * n; ++i) {
      // Clamped first so loud peaks cannot wrap when scaled to 16 bits.
      const long v = std::lrint(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f);
      bytes[2 * i] = static_cast<unsigned char>(v & 0xff);
      bytes[2 * i + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
    }
    // Writes n frames of 4 bytes; a short write ends the loop.
    ok = std::fwrite(bytes.data(), 4, static_cast<size_t>(n), pipe) == static_cast<size_t>(n);
  }
  // Success needs every write complete and lame exiting with status 0.
  return pclose(pipe) == 0 && ok;
}

struct Files {
  std::string a;
  std::string b;
};

void SetUp(Engine& engine, Mix& mix, const Files& files) {
  mix.mixer = engine.CreateMixer(MixerKind::kDecoding);
  std::string error;
  mix.a = engine.CreateStream(files.a, StreamKind::kDecode, &error);
  // B is opened only if A opened, so error holds the first failure.
  if (mix.a) mix.b = engine.CreateStream(files.b, StreamKind::kDecode, &error);
  if (!mix.a || !mix.b) {
    std::fprintf(stderr, "bench_mixer_render: %s\n", error.c_str());
    std::exit(1);
  }
  engine.SetRate(mix.a, 43500);
  engine.AddSource(mix.mixer, mix.a);
  engine.AddSource(mix.mixer, mix.b);
  mix.a_level = engine.AddVolumeEffect(mix.a, {1.0f, -1.0f, 0.0});
  mix.b_level = engine.AddVolumeEffect(mix.b, {0.5f, -1.0f, 0.0});
  // Arms the first beat; OnBeat keeps re-arming after that.
  engine.SetPositionSync(mix.a, Frames(kBeatFrames), SyncMode::kOnce, &OnBeat, 0, &mix);
}

struct Render {
  double seconds = 0.0;
  // Read from the stream positions after the render, which DecodeAlone then decodes again.
  int64_t a_frames = 0;  // source frames the mix read from each file
  int64_t b_frames = 0;
};

// An empty mp3_path renders to PCM only; otherwise the encoder is attached before the first block
// and stopped after the last, inside the timed span.
Render RenderMix(int64_t frames, const Files& files, const std::string& mp3_path) {
  Engine engine;
  Mix mix;
  SetUp(engine, mix, files);
  std::string error;
  if (!mp3_path.empty() &&
      !engine.StartEncoder(mix.mixer, EncoderFormat::kMp3_320, mp3_path, &error)) {
    std::fprintf(stderr, "bench_mixer_render: %s\n", error.c_str());
    std::exit(1);
  }
  std::vector<float> block(kBlock * 2);
  const auto start = std::chrono::steady_clock::now();
  for (int64_t done = 0; done < frames; done += kBlock) {
    // The last block is shortened so exactly frames are rendered: 1000 frames go as 256, 256, 256
    // and 232.
    engine.RenderDecoding(mix.mixer, block.data(), std::min(kBlock, frames - done));
  }
  if (!mp3_path.empty()) engine.StopEncoder(mix.mixer, &error);
  Render render;
  render.seconds = SecondsSince(start);
  render.a_frames = engine.Position(mix.a).value;
  render.b_frames = engine.Position(mix.b).value;
  return render;
}

// Decoding from the same files as many frames as the mix read: the decoding share of the work.
double DecodeAlone(const Files& files, const Render& render) {
  std::unique_ptr<Decoder> a = OpenDecoder(files.a);
  std::unique_ptr<Decoder> b = OpenDecoder(files.b);
  // Files shorter than what the mix read would make the decode time an undercount, so the run
  // stops.
  if (!a || !b || a->LengthFrames() < render.a_frames || b->LengthFrames() < render.b_frames) {
    std::fprintf(stderr, "bench_mixer_render: the MP3 files cannot be opened or are short\n");
    std::exit(1);
  }
  std::vector<float> block(4096 * 2);
  auto decode = [&block](Decoder& decoder, int64_t frames) {
    for (int64_t done = 0; done < frames;) {
      const int64_t got = decoder.Read(block.data(), std::min<int64_t>(4096, frames - done));
      // Stops at end of file or on error instead of looping.
      if (got <= 0) break;
      done += got;
    }
  };
  const auto start = std::chrono::steady_clock::now();
  decode(*a, render.a_frames);
  decode(*b, render.b_frames);
  return SecondsSince(start);
}

double EncodeAlone(int64_t frames, const std::string& path) {
  LoopedPcmDecoder source(frames, kBpm, 3);
  lame_global_flags* lame = lame_init();
  lame_set_num_channels(lame, 2);
  lame_set_in_samplerate(lame, 44100);
  lame_set_brate(lame, 320);
  lame_set_mode(lame, STEREO);
  lame_set_VBR(lame, vbr_off);
  lame_init_params(lame);
  FILE* file = std::fopen(path.c_str(), "wb");
  std::vector<float> block(4096 * 2);
  // 1.25 times the block's frames plus 7200 bytes, 12320 in all, for each encode call.
  std::vector<unsigned char> out(4096 * 5 / 4 + 7200);
  // Timing starts after lame is set up and the file opened, and includes the final flush.
  const auto start = std::chrono::steady_clock::now();
  for (int64_t done = 0; done < frames; done += 4096) {
    const int n = static_cast<int>(source.Read(block.data(), 4096));
    const int bytes = lame_encode_buffer_interleaved_ieee_float(lame, block.data(), n, out.data(),
                                                                static_cast<int>(out.size()));
    // With no file the encoding still runs and is timed; only writing is skipped.
    if (bytes > 0 && file) std::fwrite(out.data(), 1, static_cast<size_t>(bytes), file);
  }
  const int bytes = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
  if (bytes > 0 && file) std::fwrite(out.data(), 1, static_cast<size_t>(bytes), file);
  const double seconds = SecondsSince(start);
  if (file) std::fclose(file);
  lame_close(lame);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  double minutes = 60.0;  // an hour-long mix, as a DJ set runs
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::atof(argv[i + 1]);
  }
  // Read after the arguments, so the environment variable wins over --minutes.
  if (const char* env = std::getenv("TW_BENCH_MINUTES")) minutes = std::atof(env);
  // 60 minutes gives 158760000 frames.
  const int64_t frames = static_cast<int64_t>(minutes * 60.0 * 44100.0);
  const double length = static_cast<double>(frames) / 44100.0;
  if (!tw::test::HaveProgram("lame")) {
    std::printf("mixer render: skipped, the lame encoder is not installed\n");
    // A missing lame skips with status 0, unlike the failures below.
    return 0;
  }
  tw::test::TempDir dir;
  // B's rate swings by 1 % around its own: it reads at most 1 % more than the mix's length.
  const Files files{dir.File("a.mp3"), dir.File("b.mp3")};
  // A gets one extra second; B gets 2 % of the length plus a second, covering the rate swing of
  // OnBeat.
  if (!EncodeMp3(files.a, frames + 44100, kBpm, 1) ||
      !EncodeMp3(files.b, frames + frames / 50 + 44100, kBpm * 0.98, 2)) {
    std::fprintf(stderr, "bench_mixer_render: encoding the sources failed\n");
    return 1;
  }

  const Render pcm = RenderMix(frames, files, "");
  std::printf(
      "mixer render, %.0f min two-source mix from MP3 192k files to PCM: %.2f s, %.0fx "
      "real time\n",
      minutes, pcm.seconds, length / pcm.seconds);
  const Render mp3 = RenderMix(frames, files, dir.File("mix.mp3"));
  // Compared with the MP3 render's positions, so both sides decode the same number of frames.
  const double decode = DecodeAlone(files, mp3);
  const double encode = EncodeAlone(frames, dir.File("alone.mp3"));
  std::printf(
      "mixer render to MP3 320k: %.2f s (%.0fx real time); decode alone (the same files, the "
      "same frames) %.2f s + encode alone (MP3 320k, the same length) %.2f s = %.2f s; ratio "
      "%.2f (target <= 1.0)\n",
      mp3.seconds, length / mp3.seconds, decode, encode, decode + encode,
      mp3.seconds / (decode + encode));
  return 0;
}
