#ifndef TUNEWRIGHT_EDITOR_CORE_SUGGESTED_MARKERS_H_
#define TUNEWRIGHT_EDITOR_CORE_SUGGESTED_MARKERS_H_

#include "analysis/song_analysis.h"
#include "data/song_record.h"

namespace tw::editor {

// Whether `record` holds any intro or break marker or beat the user may have set: the
// suggestion asks before it replaces them.
bool HasSectionMarkers(const SongRecord& record);

// Writes the analysis's intro and break into `record` as the record editor holds them: begin
// and end markers, the beat lists (the 3-decimal texts of the beats strictly inside each
// block, one per line), loop markers and repeat counts, the four element flags of each
// section, and the tempo. A section the analysis did not find is cleared. Leaves the metadata,
// the prestart, mute, continue, fade and skip values as they are.
void ApplySuggestedMarkers(const analysis::SongAnalysis& analysis, SongRecord& record);

}  // namespace tw::editor

#endif  // TUNEWRIGHT_EDITOR_CORE_SUGGESTED_MARKERS_H_
