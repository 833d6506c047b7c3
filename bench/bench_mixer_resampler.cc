// Quality and speed of the engine's varispeed interpolation, measured through a decoding mixer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/engine.h"
#include "engine/resampler_measures.h"
#include "mixer_bench_sources.h"

namespace {

using namespace tw::engine;
using tw::engine::testing::FoldResidualDb;
using tw::engine::testing::PlaySine;
using tw::engine::testing::SineSnrDb;

// One second at the 44100 frames a second that RealTimeFactor also divides by.
constexpr int64_t kFrames = 44100;
constexpr int64_t kSkip = 100;  // the kernel reads silence before the source's start

// Plays a sine of hz at the given rate for kFrames frames and measures its SNR, ignoring the first
// kSkip frames.
double Snr(double hz, double rate) {
  return SineSnrDb(PlaySine(hz, rate, kFrames), kSkip, hz, rate);
}

double FoldResidual(double hz, double rate) {
  return FoldResidualDb(PlaySine(hz, rate, kFrames), kSkip, hz, rate);
}

// Returns seconds of audio rendered per second of wall time, for one looped stereo source played
// at rate through a decoding mixer; the source holds twice the frames rendered.
double RealTimeFactor(double rate) {
  Engine engine;
  const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
  const int64_t frames = 44100 * 300;
  const Channel s = engine.CreateStream(
      std::make_unique<tw::bench::LoopedPcmDecoder>(frames * 2, 124.0, 1), StreamKind::kDecode);
  engine.SetRate(s, rate);
  engine.AddSource(mixer, s);
  // 4096 interleaved stereo frames, two floats each.
  std::vector<float> block(4096 * 2);
  const auto start = std::chrono::steady_clock::now();
  // Whole blocks only: 13,230,000 frames need 3230 blocks, so 80 more frames are rendered than the
  // count used below.
  for (int64_t done = 0; done < frames; done += 4096) {
    engine.RenderDecoding(mixer, block.data(), 4096);
  }
  return static_cast<double>(frames) / 44100.0 / tw::bench::SecondsSince(start);
}

}  // namespace

int main() {
  const double rates[] = {42000.0, 43000.0, 44100.37, 46000.0, 48000.0};
  std::printf("resampler: SNR in dB of a sine played at a rate\n   tone Hz");
  for (double rate : rates) std::printf(" %9.2f", rate);
  std::printf("\n");
  // Starts far above any real SNR so the first measurement replaces it.
  double worst = 1e9;
  for (double hz : {100.0, 1000.0, 5000.0, 10000.0, 15000.0, 16000.0, 17000.0, 18000.0}) {
    std::printf("  %7.0f", hz);
    for (double rate : rates) {
      const double snr = Snr(hz, rate);
      worst = std::min(worst, snr);
      std::printf(" %9.1f", snr);
    }
    std::printf("\n");
  }
  std::printf("resampler: worst SNR from 100 Hz to 18 kHz: %.1f dB\n", worst);
  // Played at 48000, a tone rises by 48000/44100 and folds to 44100 minus that: 21000 Hz becomes
  // 22857.1 Hz and folds to 21242.9 Hz.
  for (double hz : {20500.0, 21000.0, 21500.0}) {
    std::printf("resampler: %.0f Hz sped up to 48000 Hz: all but its fold at %.0f Hz %.1f dB\n", hz,
                44100.0 - hz * 48000.0 / 44100.0, FoldResidual(hz, 48000.0));
  }
  for (double rate : {43000.0, 44100.0}) {
    std::printf("resampler: one stereo source at %.0f Hz renders %.0fx real time\n", rate,
                RealTimeFactor(rate));
  }
  return 0;
}
