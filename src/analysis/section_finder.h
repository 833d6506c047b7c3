#ifndef TUNEWRIGHT_ANALYSIS_SECTION_FINDER_H_
#define TUNEWRIGHT_ANALYSIS_SECTION_FINDER_H_

#include <vector>

#include "analysis/onset_envelopes.h"
#include "analysis/song_analysis.h"

namespace tw::analysis {

struct SectionInput {
  const OnsetEnvelopes* envelopes = nullptr;
  std::vector<double> beats;  // the grid, from the first sound
  int first_downbeat = 0;     // index into beats
  double period = 0;          // seconds per beat
  double first_sound = 0;
  double last_sound = 0;
};

struct SectionSuggestion {
  SuggestedSection intro;
  SuggestedSection brk;
  // Why a section is missing or unsure, in plain words; empty when both are sure.
  std::string reason;
};

// The intro: the first phrase-aligned 32-beat block after the music starts in which the kick
// plays; the break: the last such block ending by the last sound, after the intro. Phrases are
// 8 bars, aligned where the music changes most. Where no whole block has a beat, a 16- or
// 8-beat block with a loop that makes 32.
SectionSuggestion SuggestSections(const SectionInput& input);

// The element flags of the section's block, from its own audio.
void DetectElements(const OnsetEnvelopes& envelopes, SuggestedSection& section);

}  // namespace tw::analysis

#endif  // TUNEWRIGHT_ANALYSIS_SECTION_FINDER_H_
