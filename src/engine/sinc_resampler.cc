#include "engine/sinc_resampler.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tw::engine {
namespace {

constexpr int kTaps = SincResampler::kTaps;
constexpr int kPhases = SincResampler::kPhases;

// The cutoff (as a fraction of Nyquist) and the window's beta trade the passband against the
// stopband. Measured on sines played at 42000 to 48000 Hz (bench_mixer_resampler): at least
// 101 dB SNR from 100 Hz to 18 kHz. The stopband (about -100 dB) starts near 22.9 kHz, low
// enough that a source sped up to 48000 Hz does not fold its top octave back below 20 kHz: up
// to 21 kHz a tone leaves nothing but its own fold above -100 dB. Only content above ~21.2 kHz,
// sped up, reaches 19-20 kHz.
constexpr double kCutoff = 0.94;
constexpr double kKaiserBeta = 10.0;

double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 60; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// Weights of one phase next to their difference to the next phase, so a fractional phase is
// one multiply-add per tap and both lie in the same few cache lines.
struct alignas(64) Phase {
  std::array<float, kTaps> weight;
  std::array<float, kTaps> delta;
};

struct KernelTable {
  std::array<Phase, kPhases + 1> phase;
  std::array<double, kPhases + 1> gain;

  KernelTable() {
    const double half = kTaps / 2.0;
    const double norm = BesselI0(kKaiserBeta);
    for (int p = 0; p <= kPhases; ++p) {
      const double frac = static_cast<double>(p) / kPhases;
      std::array<double, kTaps> w{};
      double sum = 0.0;
      for (int j = 0; j < kTaps; ++j) {
        const double d = (j - SincResampler::kTapsBefore) - frac;
        const double r = d / half;
        const double window =
            r * r < 1.0 ? BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / norm : 0.0;
        const double x = std::numbers::pi * kCutoff * d;
        const double sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(x) / x;
        w[j] = kCutoff * sinc * window;
        sum += w[j];
      }
      // Unity gain at DC for every phase: a constant input stays constant.
      gain[p] = 0.0;
      for (int j = 0; j < kTaps; ++j) {
        phase[p].weight[j] = static_cast<float>(w[j] / sum);
        gain[p] += phase[p].weight[j];
      }
    }
    for (int p = 0; p <= kPhases; ++p) {
      for (int j = 0; j < kTaps; ++j) {
        phase[p].delta[j] = p < kPhases ? phase[p + 1].weight[j] - phase[p].weight[j] : 0.0f;
      }
    }
  }
};

const KernelTable& Table() {
  // Deliberately process-wide: immutable once built (thread-safe static init), shared by all.
  static const KernelTable table;
  return table;
}

}  // namespace

int64_t SincResampler::StepForRate(double rate_hz) {
  if (!(rate_hz > 0.0) || !std::isfinite(rate_hz)) return 0;
  return std::llround(rate_hz * 1000.0);
}

void SincResampler::Interpolate(const float* window, int64_t fraction, float* out) {
  const int64_t scaled = fraction * kPhases;
  const int64_t index = scaled / kRateDenominator;
  const float mix =
      static_cast<float>(scaled - index * kRateDenominator) * (1.0f / kRateDenominator);
  const Phase& phase = Table().phase[index];
  // Eight running sums (even ones left, odd ones right) over groups of four taps: independent
  // lanes the compiler packs into vector registers without reordering any float sum.
  const float* weight = phase.weight.data();
  const float* delta = phase.delta.data();
  float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f, s5 = 0.0f, s6 = 0.0f, s7 = 0.0f;
  for (int j = 0; j < kTaps; j += 4) {
    const float* x = window + 2 * j;
    const float w0 = weight[j] + mix * delta[j];
    const float w1 = weight[j + 1] + mix * delta[j + 1];
    const float w2 = weight[j + 2] + mix * delta[j + 2];
    const float w3 = weight[j + 3] + mix * delta[j + 3];
    s0 += w0 * x[0];
    s1 += w0 * x[1];
    s2 += w1 * x[2];
    s3 += w1 * x[3];
    s4 += w2 * x[4];
    s5 += w2 * x[5];
    s6 += w3 * x[6];
    s7 += w3 * x[7];
  }
  out[0] = (s0 + s2) + (s4 + s6);
  out[1] = (s1 + s3) + (s5 + s7);
}

double SincResampler::PhaseGain(int phase) {
  if (phase < 0 || phase > kPhases) return 0.0;
  return Table().gain[phase];
}

}  // namespace tw::engine
