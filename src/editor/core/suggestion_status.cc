/*
 * Turns a finished analysis into the record editor's status text: the error when there is one,
 * otherwise the rounded percentage and, below kTrustedSuggestion, a hint.
 */
#include "editor/core/suggestion_status.h"

#include <algorithm>
#include <cmath>

namespace tw::editor {

QString SuggestionStatusText(const analysis::SongAnalysis& analysis) {
  if (!analysis.error.empty()) {
    return "No suggestion: " + QString::fromStdString(analysis.error);
  }
  // A NaN or infinite confidence shows as 0%, and 0.874 shows as 87%.
  const double confidence =
      std::isfinite(analysis.confidence) ? std::clamp(analysis.confidence, 0.0, 1.0) : 0.0;
  QString text = QString("Suggested: %1% sure").arg(std::lround(100 * confidence));
  if (confidence < kTrustedSuggestion) {
    text += '\n' + (analysis.reason.empty() ? QString("check the markers")
                                            : QString::fromStdString(analysis.reason));
  }
  return text;
}

}  // namespace tw::editor
