#ifndef TUNEWRIGHT_ANALYSIS_LOUDNESS_CURVE_H_
#define TUNEWRIGHT_ANALYSIS_LOUDNESS_CURVE_H_

#include <vector>

#include "analysis/onset_envelopes.h"
#include "analysis/song_analysis.h"

namespace tw::analysis {

// EBU R128 short-term loudness (LUFS, 3 s window) at each of `times` (ascending seconds);
// -70 where the window holds only silence.
std::vector<float> ShortTermLoudnessAt(const MonoAudio& audio, const std::vector<double>& times);

// The first and last moment the song sounds: where its level first and last comes within
// 40 dB of its loudest passages, and above -60 dBFS.
void FindSoundRange(const OnsetEnvelopes& envelopes, double* first, double* last);

}  // namespace tw::analysis

#endif  // TUNEWRIGHT_ANALYSIS_LOUDNESS_CURVE_H_
