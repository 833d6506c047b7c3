#ifndef TUNEWRIGHT_ANALYSIS_BEAT_GRID_H_
#define TUNEWRIGHT_ANALYSIS_BEAT_GRID_H_

#include <string>
#include <vector>

#include "analysis/onset_envelopes.h"

namespace tw::analysis {

// Beat times t(k) = origin + period * k + curve * k * k: a constant tempo, or one that drifts
// evenly (a live band speeding up) when that fits markedly better.
struct BeatGrid {
  double origin = 0;
  double period = 0;  // seconds per beat at k = 0
  double curve = 0;
  double confidence = 0;
  std::string reason;  // why the confidence is low
  bool drifts = false;
  double Time(double k) const { return origin + period * k + curve * k * k; }
  double Bpm() const { return period > 0 ? 60.0 / period : 0; }
};

// Fits the grid to the music between `from` and `to` seconds: the beat tracker finds the
// tempo and rough beats, a metrical check picks the beat level (not its half or double), and
// a weighted fit to the attacks places the grid within a few milliseconds. A period of 0 when
// there is no beat.
BeatGrid FitBeatGrid(const OnsetEnvelopes& envelopes, double from, double to);

// The grid's beats from the first at or after `from` (less a small tolerance) to `to`.
std::vector<double> GridBeats(const BeatGrid& grid, double from, double to);

// `beats` without those after the last one that has an attack: a chord ringing out after the
// final hit holds no beats.
std::vector<double> WithoutSilentEnd(const OnsetEnvelopes& envelopes, std::vector<double> beats);

}  // namespace tw::analysis

#endif  // TUNEWRIGHT_ANALYSIS_BEAT_GRID_H_
