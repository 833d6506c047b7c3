#ifndef TUNEWRIGHT_EDITOR_WAVEFORM_MARKER_LAYOUT_H_
#define TUNEWRIGHT_EDITOR_WAVEFORM_MARKER_LAYOUT_H_

#include <vector>

#include <QString>

#include "data/song_record.h"

namespace tw {

// One marker line of the canvas: where, and its label if it has one.
struct DrawnMarker {
  QString name;  // "Intro begin", "Intro beat 3", ...
  float position = 0;
  bool labelled = false;
  bool at_bottom = false;  // label measured up from the bottom edge
  int label_offset = 0;
};

// The markers of `record` that are set, in drawing order, for a canvas `height` pixels high.
// Offsets (prestart, mute, continue) count as set by their own value.
std::vector<DrawnMarker> MarkersToDraw(const SongRecord& record, int height);

// The label of a marker name: " begin", " end", "Intro " and "Break " dropped, "prestart" and
// "continue" shortened, cut or padded to 7 characters ("Prestar", "beat 3 ").
QString MarkerLabel(const QString& name);

}  // namespace tw

#endif  // TUNEWRIGHT_EDITOR_WAVEFORM_MARKER_LAYOUT_H_
