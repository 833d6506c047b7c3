#ifndef TUNEWRIGHT_EDITOR_CORE_SUGGESTION_STATUS_H_
#define TUNEWRIGHT_EDITOR_CORE_SUGGESTION_STATUS_H_

#include <QString>

#include "analysis/song_analysis.h"

namespace tw::editor {

// Below this overall confidence a suggestion is shown as one to check beat by beat.
inline constexpr double kTrustedSuggestion = 0.6;

// What the record editor says of a finished analysis: "Suggested: 87% sure", and when it is
// less sure than kTrustedSuggestion, the analysis's reason on a second line; "No suggestion: "
// and the reason when the song could not be analysed.
QString SuggestionStatusText(const analysis::SongAnalysis& analysis);

}  // namespace tw::editor

#endif  // TUNEWRIGHT_EDITOR_CORE_SUGGESTION_STATUS_H_
