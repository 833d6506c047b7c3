#include "analysis/bar_phase.h"

#include <dsp/tempotracking/DownBeat.h>

#include <algorithm>
#include <cmath>

namespace tw::analysis {
namespace {

constexpr int kBeatsPerBar = 4;
// DownBeat's own decimation of the (already decimated) audio: about 690 Hz is enough to see
// the harmony change.
constexpr size_t kDownBeatDecimation = 16;
// Weight of the kick-against-backbeat score next to the harmony change.
constexpr double kKickWeight = 1.0;

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (const double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Sub-bass attack near step value `v`: the kick.
double Kick(const OnsetEnvelopes& e, double v) {
  const long centre = std::lround(v);
  double best = 0;
  for (long i = centre - 2; i <= centre + 2; ++i) {
    if (i >= 0 && i < static_cast<long>(e.detection.size())) {
      best = std::max<double>(best, e.band_rise[0][static_cast<size_t>(i)]);
    }
  }
  return best;
}

}  // namespace

BarPhase FindBarPhase(const OnsetEnvelopes& e, const std::vector<double>& beats) {
  BarPhase result;
  if (beats.size() < 2 * kBeatsPerBar) return result;
  const double step_s = e.StepSeconds();
  std::vector<double> steps;
  for (const double b : beats) steps.push_back(b / step_s);

  DownBeat downbeat(static_cast<float>(e.decimated_rate), kDownBeatDecimation,
                    static_cast<size_t>(e.step));
  downbeat.setBeatsPerBar(kBeatsPerBar);
  const size_t step = static_cast<size_t>(e.step);
  for (size_t start = 0; start + step <= e.decimated.size(); start += step) {
    downbeat.pushAudioBlock(e.decimated.data() + start);
  }
  size_t length = 0;
  const float* audio = downbeat.getBufferedAudio(length);
  std::vector<int> downbeats;
  downbeat.findDownBeats(audio, length, steps, downbeats);
  std::vector<double> beat_sd;
  downbeat.getBeatSD(beat_sd);

  // Spectral change into each beat, by phase, scaled to the song's mean change.
  double sd[kBeatsPerBar] = {0, 0, 0, 0}, kick[kBeatsPerBar] = {0, 0, 0, 0};
  int counts[kBeatsPerBar] = {0, 0, 0, 0};
  for (size_t i = 0; i < beat_sd.size(); ++i) {
    sd[(i + 1) % kBeatsPerBar] += beat_sd[i];
    ++counts[(i + 1) % kBeatsPerBar];
  }
  const double sd_mean = Mean(beat_sd);
  for (size_t i = 0; i < steps.size(); ++i) kick[i % kBeatsPerBar] += Kick(e, steps[i]);
  double kick_mean = 0;
  for (const double k : kick) kick_mean += k;
  kick_mean /= kBeatsPerBar;
  double scores[kBeatsPerBar];
  for (int p = 0; p < kBeatsPerBar; ++p) {
    const double change = counts[p] > 0 && sd_mean > 0 ? sd[p] / counts[p] / sd_mean : 0;
    const double kick_share =
        kick_mean > 0 ? (kick[p] + kick[(p + 2) % 4] - kick[(p + 1) % 4] - kick[(p + 3) % 4]) /
                            (4 * kick_mean)
                      : 0;
    scores[p] = change + kKickWeight * kick_share;
  }
  int best = 0;
  for (int p = 1; p < kBeatsPerBar; ++p) {
    if (scores[p] > scores[best]) best = p;
  }
  double second = -1e9;
  for (int p = 0; p < kBeatsPerBar; ++p) {
    if (p != best) second = std::max(second, scores[p]);
  }
  result.first_downbeat = best;
  // A margin of half the mean change between the best phase and the next is sure.
  result.confidence = std::clamp((scores[best] - second) / 0.5, 0.0, 1.0);
  return result;
}

}  // namespace tw::analysis
