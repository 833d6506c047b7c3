#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/fftw_plan.h"
#include "analysis/section_finder.h"

namespace tw::analysis {
namespace {

// 2048 decimated samples (0.19 s, 5.4 Hz bins) between the beats: the tonal lines show as
// peaks, the drums' noise does not, and at 180 BPM the kicks on either side stay out.
constexpr int kWindow = 2048;
// A bin is tonal when it is a local peak this many times above its neighbourhood's median.
constexpr double kPeakOverMedian = 8.0;
constexpr int kNeighbourhood = 12;
// Shares of the frame energy above which an element counts as present. Bass is measured
// between the beats, where the kick has died away.
constexpr double kBassShare = 0.15;
constexpr double kMelodyShare = 0.08;
constexpr double kVocalShare = 0.04;

struct Shares {
  double bass = 0, melody = 0, vocal = 0;
};

double Confidence(double share, double threshold) {
  // Sure far from the threshold, a guess near it.
  const double ratio = share > 0 ? std::log2(share / threshold) : -4;
  return std::clamp(std::abs(ratio) / 2, 0.0, 1.0);
}

}  // namespace

void DetectElements(const OnsetEnvelopes& e, SuggestedSection& s) {
  if (!s.found || s.beats.size() < 2) return;
  const FftwPlan fft(kWindow);
  double* in = fft.in;
  const fftw_complex* out = fft.out;
  const double rate = e.decimated_rate;
  const double hz = rate / kWindow;
  std::vector<double> power(kWindow / 2 + 1), sorted;
  Shares sum;
  int frames = 0;
  const double period = (s.end - s.start) / static_cast<double>(s.beats.size());
  for (size_t b = 0; b < s.beats.size(); ++b) {
    const long centre = std::lround((s.beats[b] + period / 2) * rate);
    for (int k = 0; k < kWindow; ++k) {
      const long i = centre - kWindow / 2 + k;
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * k / kWindow);
      in[k] = i >= 0 && i < static_cast<long>(e.decimated.size())
                  ? e.decimated[static_cast<size_t>(i)] * w
                  : 0.0;
    }
    fft.Execute();
    double total = 0;
    for (int k = 0; k <= kWindow / 2; ++k) {
      power[static_cast<size_t>(k)] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
      total += power[static_cast<size_t>(k)];
    }
    if (total <= 1e-6) continue;
    Shares f;
    for (int k = kNeighbourhood; k + kNeighbourhood <= kWindow / 2; ++k) {
      const double p = power[static_cast<size_t>(k)];
      const double f_hz = k * hz;
      if (f_hz < 30) continue;
      if (f_hz < 130) {
        f.bass += p;
        continue;
      }
      if (f_hz > 3500) break;
      if (p < power[static_cast<size_t>(k - 1)] || p < power[static_cast<size_t>(k + 1)]) continue;
      sorted.assign(power.begin() + k - kNeighbourhood, power.begin() + k + kNeighbourhood);
      std::nth_element(sorted.begin(), sorted.begin() + kNeighbourhood, sorted.end());
      if (p < kPeakOverMedian * sorted[kNeighbourhood]) continue;
      // A peak's energy spreads over the window's main lobe.
      const double peak = p + power[static_cast<size_t>(k - 1)] + power[static_cast<size_t>(k + 1)];
      (f_hz < 1000 ? f.melody : f.vocal) += peak;
    }
    sum.bass += f.bass / total;
    sum.melody += f.melody / total;
    sum.vocal += f.vocal / total;
    ++frames;
  }
  if (frames == 0) return;
  const Shares mean{sum.bass / frames, sum.melody / frames, sum.vocal / frames};
  s.bass = {mean.bass > kBassShare, Confidence(mean.bass, kBassShare)};
  s.melody = {mean.melody > kMelodyShare, Confidence(mean.melody, kMelodyShare)};
  s.vocal = {mean.vocal > kVocalShare, Confidence(mean.vocal, kVocalShare)};
}

}  // namespace tw::analysis
