#ifndef TUNEWRIGHT_ANALYSIS_ONSET_ENVELOPES_H_
#define TUNEWRIGHT_ANALYSIS_ONSET_ENVELOPES_H_

#include <cstddef>
#include <vector>

#include "analysis/song_analysis.h"

namespace tw::analysis {

// The signals every later stage reads, computed in one pass over the song.
struct OnsetEnvelopes {
  // The song decimated to about 11 kHz: onsets, bands and bars need nothing above 5 kHz.
  std::vector<float> decimated;
  int decimated_rate = 0;
  // The beat tracker's detection function: one value per `step` decimated samples; value i
  // describes the window starting at sample i * step.
  std::vector<double> detection;
  int step = 0;
  double StepSeconds() const { return static_cast<double>(step) / decimated_rate; }
  // Band energies (sub-bass, low-mid, mid, high) per detection step, and their rises.
  static constexpr int kBands = 4;
  std::vector<float> band_energy[kBands];
  std::vector<float> band_rise[kBands];
  // Rise of the full-rate energy every kFineHop samples: the attacks the grid is fitted to,
  // at a few milliseconds' resolution.
  std::vector<float> fine_rise;
  double fine_seconds = 0;  // seconds per fine value
  // Attacks below about 300 Hz (kick, snare body, bass) per fine value: the rise of their
  // energy, linear so that the loudest hits lead.
  std::vector<float> fine_low_rise;
  // RMS level (dBFS) of the full-rate signal per fine value.
  std::vector<float> fine_level_db;
};

OnsetEnvelopes ComputeOnsetEnvelopes(const MonoAudio& audio);

// The time of fine value `index`.
inline double FineTime(const OnsetEnvelopes& e, size_t index) {
  return static_cast<double>(index) * e.fine_seconds;
}

}  // namespace tw::analysis

#endif  // TUNEWRIGHT_ANALYSIS_ONSET_ENVELOPES_H_
