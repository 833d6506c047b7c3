#ifndef TUNEWRIGHT_EDITOR_CORE_MARKER_EDITING_H_
#define TUNEWRIGHT_EDITOR_CORE_MARKER_EDITING_H_

#include <array>
#include <optional>

#include <QString>

#include "data/song_record.h"

namespace tw {
class Dialogs;
}

namespace tw::editor {

// The editor's marker list, in its order.
enum class Marker {
  kIntroBegin,
  kIntroEnd,
  kIntroPrestart,
  kIntroLoopBegin,
  kIntroLoopEnd,
  kIntroBeat,
  kBreakBegin,
  kBreakEnd,
  kBreakContinue,
  kBreakMute,
  kBreakLoopBegin,
  kBreakLoopEnd,
  kBreakBeat,
  kSkipBegin,
  kSkipEnd,
};

// The captions of the marker list, in Marker order ("Intro begin" first).
extern const std::array<const char*, 15> kMarkerCaptions;
std::optional<Marker> MarkerFromCaption(const QString& caption);

enum class Section { kIntro, kBreak };

// What the window does after an edit: `bpm_field`, when set, is the "BPM" field's new text.
struct EditOutcome {
  bool changed = false;
  std::optional<QString> bpm_field;
};

// Where the user stands on the waveform: times in seconds, as the waveform view holds them.
struct EditorPosition {
  double cursor = 0;
  double view_start = 0;
  double view_end = 0;
};

// A selection the view is to show: the cursor moves to `start`.
struct RegionSelection {
  double start = 0;
  double end = 0;
  double length() const { return end - start; }
};

// "Add": places `marker` at the cursor. The typed tempo (the "BPM" field's text) completes the
// other end of an intro or break 32 beats away when that end is unset and lies inside the song
// (0 ... song_length). Replacing a begin, end or loop marker whose partner is set asks first.
EditOutcome PlaceMarker(Marker marker, double cursor, const QString& typed_bpm, double song_length,
                        SongRecord& record, Dialogs& dialogs);

// "Delete": unsets the marker, or removes the last entry of a beat list. Asks nothing.
EditOutcome DeleteMarker(Marker marker, SongRecord& record);

// A right click inside a loop: asks for the section's repeat count, either the count itself
// or "beats of the section, beats of the loop"; the count is kept within 1 ... 31. A cancelled
// or empty answer, or a loop of 0 beats, changes nothing.
EditOutcome AskLoopRepeat(Section section, SongRecord& record, Dialogs& dialogs);

// The stretch from a to b when both are set, lie within the view and hold the cursor.
std::optional<RegionSelection> SelectRegion(double a, double b, const EditorPosition& position);

// A double click: the loop or section under the cursor, else the stretch from the cursor to
// the nearest marker on the chosen side within the view.
std::optional<RegionSelection> SelectToNearestMarker(const SongRecord& record,
                                                     const EditorPosition& position,
                                                     bool leftwards);

}  // namespace tw::editor

#endif  // TUNEWRIGHT_EDITOR_CORE_MARKER_EDITING_H_
