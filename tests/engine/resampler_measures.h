#ifndef TUNEWRIGHT_TESTS_ENGINE_RESAMPLER_MEASURES_H_
#define TUNEWRIGHT_TESTS_ENGINE_RESAMPLER_MEASURES_H_

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/engine.h"
#include "engine/mixer_test_sources.h"

// How cleanly the engine's varispeed plays a sine: shared by the quality tests and the
// resampler benchmark, so that both measure the same thing.
namespace tw::engine::testing {

inline constexpr double kSineLevel = 0.5;

// The left channel of a sine of `hz` (amplitude kSineLevel) played at `rate_hz` through a
// decoding mixer.
inline std::vector<double> PlaySine(double hz, double rate_hz, int64_t frames) {
  Engine engine;
  const Channel mixer = engine.CreateMixer(MixerKind::kDecoding);
  const Channel s = engine.CreateStream(MakeSine(frames * 2, hz, static_cast<float>(kSineLevel)),
                                        StreamKind::kDecode);
  engine.SetRate(s, rate_hz);
  engine.AddSource(mixer, s);
  std::vector<float> out(static_cast<size_t>(frames * 2));
  engine.RenderDecoding(mixer, out.data(), frames);
  std::vector<double> left(static_cast<size_t>(frames));
  for (int64_t n = 0; n < frames; ++n) left[n] = out[2 * n];
  return left;
}

// Signal against everything else, in dB, the signal being the exact sine at the read positions
// of a source of `hz` played at `rate_hz`. The first `skip` frames (the kernel still reading
// the silence before the source's start) are left out.
inline double SineSnrDb(const std::vector<double>& out, int64_t skip, double hz, double rate_hz) {
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  double signal = 0.0;
  double error = 0.0;
  for (int64_t n = skip; n < static_cast<int64_t>(out.size()); ++n) {
    const double expected = kSineLevel * std::sin(kTwoPi * hz * (n * rate_hz / 44100.0) / 44100.0);
    signal += expected * expected;
    error += (out[n] - expected) * (out[n] - expected);
  }
  return 10.0 * std::log10(signal / error);
}

// A tone sped up past Nyquist folds to 44100 - f * rate / 44100. Everything but that fold
// (fitted by least squares), in dB against the tone's power; frames before `skip` left out.
inline double FoldResidualDb(const std::vector<double>& out, int64_t skip, double hz,
                             double rate_hz) {
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  const int64_t frames = static_cast<int64_t>(out.size());
  const double folded = 44100.0 - hz * rate_hz / 44100.0;
  double ss = 0.0, sc = 0.0, cc = 0.0, ys = 0.0, yc = 0.0;
  for (int64_t n = skip; n < frames; ++n) {
    const double s = std::sin(kTwoPi * folded * n / 44100.0);
    const double c = std::cos(kTwoPi * folded * n / 44100.0);
    ss += s * s;
    sc += s * c;
    cc += c * c;
    ys += out[n] * s;
    yc += out[n] * c;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det;
  const double b = (yc * ss - ys * sc) / det;
  double residual = 0.0;
  for (int64_t n = skip; n < frames; ++n) {
    const double e = out[n] - a * std::sin(kTwoPi * folded * n / 44100.0) -
                     b * std::cos(kTwoPi * folded * n / 44100.0);
    residual += e * e;
  }
  const double tone = kSineLevel * kSineLevel / 2.0 * static_cast<double>(frames - skip);
  return 10.0 * std::log10(residual / tone);
}

}  // namespace tw::engine::testing

#endif  // TUNEWRIGHT_TESTS_ENGINE_RESAMPLER_MEASURES_H_
