#include "analysis/onset_envelopes.h"

#include <dsp/onsets/DetectionFunction.h>
#include <dsp/rateconversion/Decimator.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/fftw_plan.h"

namespace tw::analysis {
namespace {

// 44.1 kHz / 4: onsets and bass need nothing above 5 kHz, and a quarter of the samples makes
// the detection four times cheaper.
constexpr int kDecimation = 4;
constexpr int kDecimatorBlock = 4096;
// 128 decimated samples: 86 values a second, the resolution the beat tracker's lag ranges
// were designed for.
constexpr int kStep = 128;
constexpr int kWindow = 256;
// The band FFT: 512 decimated samples (46 ms, 21.5 Hz bins) resolve the bass.
constexpr int kBandWindow = 512;
// Fine attacks: 128 full-rate samples (2.9 ms), energy over twice that.
constexpr int kFineHop = 128;
constexpr double kLowAttackHz = 300;
constexpr double kBandEdgesHz[OnsetEnvelopes::kBands + 1] = {30, 150, 500, 2500, 5500};

std::vector<float> Decimate(const MonoAudio& audio) {
  Decimator decimator(kDecimatorBlock, kDecimation);
  std::vector<float> out;
  out.reserve(audio.frames / kDecimation + kDecimatorBlock);
  std::vector<float> block(kDecimatorBlock), result(kDecimatorBlock / kDecimation);
  for (size_t start = 0; start < audio.frames; start += kDecimatorBlock) {
    const size_t n = std::min<size_t>(kDecimatorBlock, audio.frames - start);
    std::copy(audio.samples + start, audio.samples + start + n, block.begin());
    std::fill(block.begin() + static_cast<long>(n), block.end(), 0.0f);
    decimator.process(block.data(), result.data());
    out.insert(out.end(), result.begin(), result.end());
  }
  out.resize(audio.frames / kDecimation);
  return out;
}

void ComputeBands(OnsetEnvelopes& e) {
  const size_t values = e.detection.size();
  FftwPlan fft(kBandWindow);
  std::vector<double> hann(kBandWindow);
  for (int i = 0; i < kBandWindow; ++i) hann[i] = 0.5 - 0.5 * std::cos(2 * M_PI * i / kBandWindow);
  int edges[OnsetEnvelopes::kBands + 1];
  for (int b = 0; b <= OnsetEnvelopes::kBands; ++b) {
    edges[b] =
        std::clamp(static_cast<int>(std::lround(kBandEdgesHz[b] * kBandWindow / e.decimated_rate)),
                   1, kBandWindow / 2);
  }
  for (auto& band : e.band_energy) band.assign(values, 0.0f);
  for (size_t i = 0; i < values; ++i) {
    // Centred on the detection window, so both describe the same instant.
    const long centre = static_cast<long>(i) * kStep + kWindow / 2;
    for (int k = 0; k < kBandWindow; ++k) {
      const long s = centre - kBandWindow / 2 + k;
      fft.in[k] = s >= 0 && s < static_cast<long>(e.decimated.size())
                      ? e.decimated[static_cast<size_t>(s)] * hann[k]
                      : 0.0;
    }
    fft.Execute();
    for (int b = 0; b < OnsetEnvelopes::kBands; ++b) {
      double sum = 0;
      for (int k = edges[b]; k < edges[b + 1]; ++k) {
        sum += fft.out[k][0] * fft.out[k][0] + fft.out[k][1] * fft.out[k][1];
      }
      e.band_energy[b][i] = static_cast<float>(sum);
    }
  }
  for (int b = 0; b < OnsetEnvelopes::kBands; ++b) {
    auto& rise = e.band_rise[b];
    rise.assign(values, 0.0f);
    for (size_t i = 1; i < values; ++i) {
      const double now = std::log10(1e-6 + e.band_energy[b][i]);
      const double before = std::log10(1e-6 + e.band_energy[b][i - 1]);
      rise[i] = static_cast<float>(std::max(0.0, now - before));
    }
  }
}

void ComputeFine(const MonoAudio& audio, OnsetEnvelopes& e) {
  const size_t values = audio.frames / kFineHop;
  e.fine_seconds = static_cast<double>(kFineHop) / audio.sample_rate;
  std::vector<double> energy(values), low(values);
  // Two one-pole low-passes at about 300 Hz.
  const double a = std::exp(-2 * M_PI * kLowAttackHz / audio.sample_rate);
  double y1 = 0, y2 = 0;
  for (size_t i = 0; i < values; ++i) {
    double sum = 0, low_sum = 0;
    const float* s = audio.samples + i * kFineHop;
    for (int k = 0; k < kFineHop; ++k) {
      sum += static_cast<double>(s[k]) * s[k];
      y1 = (1 - a) * s[k] + a * y1;
      y2 = (1 - a) * y1 + a * y2;
      low_sum += y2 * y2;
    }
    energy[i] = sum / kFineHop;
    low[i] = low_sum / kFineHop;
  }
  e.fine_low_rise.assign(values, 0.0f);
  for (size_t i = 2; i + 1 < values; ++i) {
    const double rise = low[i] + low[i + 1] - low[i - 1] - low[i - 2];
    e.fine_low_rise[i] = static_cast<float>(std::max(0.0, rise));
  }
  e.fine_level_db.resize(values);
  e.fine_rise.assign(values, 0.0f);
  for (size_t i = 0; i < values; ++i) {
    e.fine_level_db[i] = static_cast<float>(10 * std::log10(energy[i] + 1e-12));
  }
  // Energy over two hops against the two before: the jump at an attack, placed at the hop
  // where the new sound begins.
  for (size_t i = 2; i + 1 < values; ++i) {
    const double now = energy[i] + energy[i + 1];
    const double before = energy[i - 1] + energy[i - 2];
    const double rise = std::log10((now + 1e-9) / (before + 1e-9));
    e.fine_rise[i] = static_cast<float>(std::max(0.0, rise));
  }
}

}  // namespace

OnsetEnvelopes ComputeOnsetEnvelopes(const MonoAudio& audio) {
  OnsetEnvelopes e;
  e.decimated = Decimate(audio);
  e.decimated_rate = audio.sample_rate / kDecimation;
  e.step = kStep;
  DFConfig config{};
  config.stepSize = kStep;
  config.frameLength = kWindow;
  config.DFType = DF_COMPLEXSD;
  config.dbRise = 3.0;
  config.adaptiveWhitening = false;
  config.whiteningRelaxCoeff = -1.0;
  config.whiteningFloor = -1.0;
  DetectionFunction detector(config);
  std::vector<double> frame(kWindow);
  for (size_t start = 0; start + kWindow <= e.decimated.size(); start += kStep) {
    std::copy(e.decimated.begin() + static_cast<long>(start),
              e.decimated.begin() + static_cast<long>(start + kWindow), frame.begin());
    e.detection.push_back(detector.processTimeDomain(frame.data()));
  }
  // The first values see the window ramping in, not an onset.
  for (size_t i = 0; i < std::min<size_t>(2, e.detection.size()); ++i) e.detection[i] = 0;
  ComputeBands(e);
  ComputeFine(audio, e);
  return e;
}

}  // namespace tw::analysis
