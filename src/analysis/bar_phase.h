#ifndef TUNEWRIGHT_ANALYSIS_BAR_PHASE_H_
#define TUNEWRIGHT_ANALYSIS_BAR_PHASE_H_

#include <vector>

#include "analysis/onset_envelopes.h"

namespace tw::analysis {

struct BarPhase {
  int first_downbeat = 0;  // index into the beats of the first downbeat (0 to 3)
  double confidence = 0;
};

// The 4/4 bar phase of `beats`: where the harmony changes (qm-dsp's DownBeat) and where the
// kick falls against the backbeat.
BarPhase FindBarPhase(const OnsetEnvelopes& envelopes, const std::vector<double>& beats);

}  // namespace tw::analysis

#endif  // TUNEWRIGHT_ANALYSIS_BAR_PHASE_H_
