/*
 * Turns the editor's marker actions into changes of a SongRecord: placing, deleting and setting a
 * loop's repeat count. It also picks a stretch of the waveform to select. PlaceMarker and
 * DeleteMarker write the record's marker fields and return an EditOutcome. For begin, end and loop
 * markers and for repeat counts, that outcome's bpm_field carries the tempo text that DeriveBpm
 * now gives, so the window can refresh its BPM field. Replacing a set pair and asking for a repeat
 * count go through Dialogs. The selection functions only read the record and an EditorPosition;
 * they return an empty optional when no stretch qualifies.
 */
#include "editor/core/marker_editing.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

#include "data/dialogs.h"
#include "data/marker_text.h"
#include "editor/core/editor_song.h"
#include "editor/core/tempo_derivation.h"

namespace tw::editor {

// Indexed by the Marker enumerator's value, so this order must match the enum's; MarkerFromCaption
// casts an index straight back to a Marker.
const std::array<const char*, 15> kMarkerCaptions = {
    "Intro begin",      "Intro end",      "Intro prestart", "Intro loop begin", "Intro loop end",
    "Intro beat",       "Break begin",    "Break end",      "Break continue",   "Break mute",
    "Break loop begin", "Break loop end", "Break beat",     "Skip begin",       "Skip end",
};

// Linear search over the 15 captions with an exact, case-sensitive comparison; a caption not in
// the table gives nullopt.
std::optional<Marker> MarkerFromCaption(const QString& caption) {
  for (size_t i = 0; i < kMarkerCaptions.size(); ++i) {
    if (caption == QLatin1String(kMarkerCaptions[i])) return static_cast<Marker>(i);
  }
  return std::nullopt;
}

namespace {

// A tempo below this completes no section marker (from 60 up to 170 the span is 0 and the
// completed marker lands on the cursor).
constexpr double kCompletionMinimumBpm = 60.0;
// Repeat counts beyond this would make a section longer than its 32 beats.
constexpr int64_t kMaximumRepeat = 31;
// Length of an intro or break in beats; AskLoopRepeat subtracts the typed section beats from it.
constexpr int kSectionBeats = 32;

// Marker times and offsets use any value of 0 or below as unset.
bool IsSet(float value) { return value > 0; }

// Asks before a marker of a set pair is replaced; true when the action may go on.
bool MayReplace(Dialogs& dialogs, const char* question, float one, float other) {
  // No question when either marker of the pair is unset, since placing then overwrites no complete
  // pair; any answer other than Yes stops the placement.
  if (!IsSet(one) || !IsSet(other)) return true;
  return dialogs.Message("Warning", question, DialogIcon::kWarning, DialogButtons::kYesNo) ==
         DialogAnswer::kYes;
}

// The list with a new entry, the cursor's display text; a last entry that a hand edit left
// without its line break gets one first, so the two do not run together.
QString WithBeatAppended(const QString& list, float cursor) {
  QString fed = BeatListWithLineFeeds(list);
  if (!fed.isEmpty() && !fed.endsWith('\n')) fed += '\n';
  // The new entry is the cursor time written with 3 decimals and ended by its own line feed.
  return fed + MarkerText(cursor, 3) + '\n';
}

// Drops a trailing line feed, then cuts just after the last remaining one: "a\nb\n" becomes "a\n",
// and "a\n" becomes empty because lastIndexOf gives -1 and truncate(0) follows; an empty list
// comes back as it was given.
QString WithoutLastBeat(const QString& list) {
  QString fed = BeatListWithLineFeeds(list);
  if (fed.isEmpty()) return list;
  if (fed.endsWith('\n')) fed.chop(1);
  fed.truncate(fed.lastIndexOf('\n') + 1);
  return fed;
}

// The whole number a text begins with ("24" of "24 beats"), 0 when none, kept far from the
// limits of the arithmetic that follows.
int64_t IntegerValue(const QString& text) {
  // trunc rounds toward zero (2.9 gives 2, -2.9 gives -2); the clamp to ±1e9 keeps the cast to
  // int64_t defined and leaves room for AskLoopRepeat's subtraction and division.
  const double value = std::trunc(LeadingNumber(text));
  return static_cast<int64_t>(std::clamp(value, -1e9, 1e9));
}

// Builds the repeat-count prompt, naming the section word in each marker.
QString LoopRepeatPrompt(const QString& s) {
  return "Fill in how often the " + s + " loop has to be repeated \n\n" +
         "If you don't know how to calculate this value you may also \n" +
         "enter the number of beats between the '" + s + " begin'-marker and '" + s +
         " end'-marker\n" + "and the number of beats between the '" + s +
         " loop begin'-marker and '" + s + " loop end'-marker\n" +
         "(separate these values by a comma)";
}

}  // namespace

EditOutcome PlaceMarker(Marker marker, double cursor, const QString& typed_bpm, double song_length,
                        SongRecord& r, Dialogs& dialogs) {
  // The typed tempo supplies both the completion distance `span` and, through the 60 BPM
  // threshold, whether completion happens at all.
  const double typed = LeadingNumber(typed_bpm);
  const double span = PlacementSpan(typed);
  const bool completes = typed >= kCompletionMinimumBpm;
  const double before = cursor - span;
  const double after = cursor + span;
  // Marker fields are floats; the cursor is narrowed once and every placed marker uses this value.
  const auto c = static_cast<float>(cursor);

  // Starts as a change; a refused replacement swaps it for a default EditOutcome at the end.
  EditOutcome outcome;
  outcome.changed = true;
  // Stores the marker-derived tempo in the record and hands its text to the window; it runs only
  // after a begin, end or loop placement, not after skip, offset or beat markers.
  const auto rederive = [&] {
    r.bpm = DeriveBpm(r);
    outcome.bpm_field = BpmFieldText(r.bpm);
  };
  // Places a begin marker and completes its unset end 32 beats later, inside the song.
  const auto place_begin = [&](const char* question, float& begin, float& end) {
    if (!MayReplace(dialogs, question, begin, end)) return false;
    begin = c;
    // Completion needs a tempo of at least 60, an unset end and a target before song_length; for
    // example, cursor 10, span 15 and length 200 put the end at 25.
    if (completes && !IsSet(end) && after < song_length) end = static_cast<float>(after);
    rederive();
    return true;
  };
  const auto place_end = [&](const char* question, float& begin, float& end) {
    if (!MayReplace(dialogs, question, begin, end)) return false;
    end = c;
    // Mirrors place_begin: the begin is completed only when it does not fall before 0.
    if (completes && !IsSet(begin) && before >= 0) begin = static_cast<float>(before);
    rederive();
    return true;
  };
  // Loop markers are never completed; `partner` is read only to decide whether to ask.
  const auto place_loop = [&](const char* question, float& marker_field, float partner) {
    if (!MayReplace(dialogs, question, marker_field, partner)) return false;
    marker_field = c;
    rederive();
    return true;
  };

  // Stays true for the markers that ask nothing; only a lambda's refusal turns it false.
  bool placed = true;
  switch (marker) {
    case Marker::kSkipBegin:
      r.skipstart = c;
      break;
    case Marker::kSkipEnd:
      r.skipend = c;
      break;
    case Marker::kIntroLoopBegin:
      placed = place_loop("Do you really want to replace the intro begin loop marker?",
                          r.introloopstart, r.introloopend);
      break;
    case Marker::kIntroLoopEnd:
      placed = place_loop("Are you sure you want to replace the intro end loop marker?",
                          r.introloopend, r.introloopstart);
      break;
    case Marker::kBreakLoopBegin:
      placed = place_loop("Are you sure you want to replace the break loop begin marker?",
                          r.breakloopstart, r.breakloopend);
      break;
    case Marker::kBreakLoopEnd:
      placed = place_loop("Are you sure you want to replace the break loop end marker?",
                          r.breakloopend, r.breakloopstart);
      break;
    case Marker::kIntroBegin:
      placed = place_begin("Are you sure you want to replace the intro begin marker?", r.introstart,
                           r.introend);
      break;
    case Marker::kIntroEnd:
      placed = place_end("Are you sure you want to replace the intro end marker?", r.introstart,
                         r.introend);
      break;
    case Marker::kBreakBegin:
      placed = place_begin("Are you sure you want to replace the break begin marker?", r.breakstart,
                           r.breakend);
      break;
    case Marker::kBreakEnd:
      placed = place_end("Are you sure you want to replace the break end marker?", r.breakstart,
                         r.breakend);
      break;
    case Marker::kIntroPrestart:
      // Prestart is stored as an offset before the intro begin: with begin 20 and cursor 18.5 it
      // stores 1.5, while a cursor after the begin, or an unset begin, gives 0 or below, which
      // reads as unset.
      r.introprefix = static_cast<float>(static_cast<double>(r.introstart) - cursor);
      break;
    case Marker::kBreakMute:
      // Mute is an offset before the break end: with break end 90 and cursor 88 it stores 2.
      r.breakmute = static_cast<float>(static_cast<double>(r.breakend) - cursor);
      break;
    case Marker::kBreakContinue:
      // Continue is an offset after the break end: with break end 90 and cursor 91 it stores 1.
      r.breakcontinue = static_cast<float>(cursor - static_cast<double>(r.breakend));
      break;
    case Marker::kIntroBeat:
      r.introbeatlist = WithBeatAppended(r.introbeatlist, c);
      break;
    case Marker::kBreakBeat:
      r.breakbeatlist = WithBeatAppended(r.breakbeatlist, c);
      break;
  }
  // A refused question yields changed false, so the window records no edit.
  return placed ? outcome : EditOutcome{};
}

// Clears a marker by writing 0, the unset value; a beat marker loses only its last list entry.
EditOutcome DeleteMarker(Marker marker, SongRecord& r) {
  EditOutcome outcome;
  outcome.changed = true;
  // Section markers are kept in the first switch so that only they produce the BPM text below; the
  // second switch handles the rest.
  bool section_marker = true;
  switch (marker) {
    case Marker::kIntroBegin:
      r.introstart = 0;
      break;
    case Marker::kIntroEnd:
      r.introend = 0;
      break;
    case Marker::kIntroLoopBegin:
      r.introloopstart = 0;
      break;
    case Marker::kIntroLoopEnd:
      r.introloopend = 0;
      break;
    case Marker::kBreakBegin:
      r.breakstart = 0;
      break;
    case Marker::kBreakEnd:
      r.breakend = 0;
      break;
    case Marker::kBreakLoopBegin:
      r.breakloopstart = 0;
      break;
    case Marker::kBreakLoopEnd:
      r.breakloopend = 0;
      break;
    default:
      section_marker = false;
      break;
  }
  switch (marker) {
    case Marker::kSkipBegin:
      r.skipstart = 0;
      break;
    case Marker::kSkipEnd:
      r.skipend = 0;
      break;
    case Marker::kIntroPrestart:
      r.introprefix = 0;
      break;
    case Marker::kBreakMute:
      r.breakmute = 0;
      break;
    case Marker::kBreakContinue:
      r.breakcontinue = 0;
      break;
    case Marker::kIntroBeat:
      r.introbeatlist = WithoutLastBeat(r.introbeatlist);
      break;
    case Marker::kBreakBeat:
      r.breakbeatlist = WithoutLastBeat(r.breakbeatlist);
      break;
    default:
      break;
  }
  // The field shows the tempo the markers now give; the stored tempo, DeriveBpm's fallback,
  // stays as it was.
  if (section_marker) outcome.bpm_field = BpmFieldText(DeriveBpm(r));
  return outcome;
}

// Offers the current count as the default answer and writes the new count straight into the
// record's intro or break field.
EditOutcome AskLoopRepeat(Section section, SongRecord& r, Dialogs& dialogs) {
  const QString word = section == Section::kIntro ? "intro" : "break";
  int64_t& repeat = section == Section::kIntro ? r.introlooprepeat : r.breaklooprepeat;
  const std::optional<QString> answer =
      dialogs.InputText(word + " loop", LoopRepeatPrompt(word), QString::number(repeat));
  // A cancelled dialog reads as empty and, like a blank answer, returns changed false with the
  // count untouched.
  const QString text = answer.value_or(QString()).trimmed();
  if (text.isEmpty()) return {};

  int64_t count;
  // Without a comma the text is the count itself: "4" gives 4.
  if (!text.contains(',')) {
    count = IntegerValue(text);
  } else {
    const QStringList fields = text.split(',');
    const int64_t section_beats = IntegerValue(fields.at(0).trimmed());
    const int64_t loop_beats = fields.size() > 1 ? IntegerValue(fields.at(1).trimmed()) : 0;
    // A loop of no beats says nothing about the count (and is no divisor).
    if (loop_beats == 0) return {};
    // For example, "24, 4" gives (32 - 24) / 4 = 2, and integer division drops a remainder, so
    // "24, 3" also gives 2; a missing or non-numeric second field reads as 0 and has already
    // returned above.
    count = (kSectionBeats - section_beats) / loop_beats;
  }
  // Every result ends between 1 and 31: "40, 4" gives -2 and becomes 1.
  repeat = std::clamp<int64_t>(count, 1, kMaximumRepeat);
  // Marks the record changed and shows the tempo DeriveBpm gives after the new count.
  return {true, BpmFieldText(DeriveBpm(r))};
}

// Both ends must be above 0, bracket the cursor inclusively and lie inside the visible range; an
// unset marker, or a stretch that leaves the view, gives nothing.
std::optional<RegionSelection> SelectRegion(double a, double b, const EditorPosition& p) {
  const auto in_view = [&](double t) { return p.view_start <= t && t <= p.view_end; };
  if (!(a > 0 && b > 0 && a <= p.cursor && p.cursor <= b && in_view(a) && in_view(b))) {
    return std::nullopt;
  }
  return RegionSelection{a, b};
}

std::optional<RegionSelection> SelectToNearestMarker(const SongRecord& r, const EditorPosition& p,
                                                     bool leftwards) {
  // Tried in this order so that a loop under the cursor wins over the section containing it; the
  // first qualifying pair is returned.
  const std::pair<float, float> regions[] = {{r.introloopstart, r.introloopend},
                                             {r.breakloopstart, r.breakloopend},
                                             {r.introstart, r.introend},
                                             {r.breakstart, r.breakend}};
  for (const auto& [a, b] : regions) {
    if (auto selection = SelectRegion(a, b, p)) return selection;
  }

  // Prestart, mute and continue are offsets, so they are turned back into times from the intro
  // begin and the break end; unset offsets become 0 and are skipped below.
  const double start = r.introstart;
  const double end = r.breakend;
  const double candidates[] = {
      r.introprefix > 0 ? start - r.introprefix : 0.0,
      r.introstart,
      r.introend,
      r.breakstart,
      r.breakend,
      r.breakmute > 0 ? end - r.breakmute : 0.0,
      r.breakcontinue > 0 ? end + r.breakcontinue : 0.0,
      r.skipstart,
      r.skipend,
  };
  // Markers this far away are not "near" whatever the view shows.
  constexpr double kFarthest = 10000.0;
  // Only a strictly closer candidate replaces the current one, so of two at equal distance the
  // earlier one in the list stays.
  std::optional<double> nearest;
  double nearest_distance = kFarthest;
  for (const double m : candidates) {
    if (!(m > 0)) continue;
    // The marker must lie strictly on the chosen side of the cursor and not beyond the view's edge
    // on that side.
    const bool on_side =
        leftwards ? m < p.cursor && m >= p.view_start : m > p.cursor && m <= p.view_end;
    const double distance = leftwards ? p.cursor - m : m - p.cursor;
    if (on_side && distance < nearest_distance) {
      nearest = m;
      nearest_distance = distance;
    }
  }
  if (!nearest) return std::nullopt;
  // Ordered earlier to later; SelectRegion rechecks everything, so a result also needs the cursor
  // above 0.
  return leftwards ? SelectRegion(*nearest, p.cursor, p) : SelectRegion(p.cursor, *nearest, p);
}

}  // namespace tw::editor
