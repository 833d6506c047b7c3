/*
 * Decides whether a song record's markers may be saved, collecting human-readable error lines.
 * ValidateRecord first adjusts small offsets and the skip region in place. It then applies the
 * same eight rules to the intro and the break, followed by the skip pair. Only when none of those
 * rules fail does it check section order, skip placement and beat lists. The overload that takes
 * Dialogs shows the collected lines as a warning.
 */
#include "editor/core/record_validation.h"

#include <QStringList>

#include "data/dialogs.h"
#include "data/marker_text.h"
#include "editor/core/editor_song.h"

namespace tw::editor {
namespace {

// The shortest prestart, continue and gap around a skip region that playback can honour.
constexpr double kSmallOffset = 0.015;

bool IsSet(float value) { return value > 0; }

// Only positive offsets below the minimum are raised, so 0, the unset value, stays 0; for example,
// 0.004 becomes 0.015.
void RaiseSmallOffset(float& offset) {
  if (offset > 0 && offset < kSmallOffset) offset = static_cast<float>(kSmallOffset);
}

void Adjust(SongRecord& r) {
  RaiseSmallOffset(r.introprefix);
  RaiseSmallOffset(r.breakcontinue);
  // A skip start closer than 0.015 s after the intro end moves to intro end + 0.015, and a skip
  // end closer than 0.015 s before the break start moves to break start - 0.015; for example,
  // intro end 30 and skip start 29 give 30.015.
  if (IsSet(r.skipstart) && IsSet(r.skipend)) {
    if (static_cast<double>(r.skipstart) - r.introend < kSmallOffset) {
      r.skipstart = static_cast<float>(r.introend + kSmallOffset);
    }
    if (static_cast<double>(r.breakstart) - r.skipend < kSmallOffset) {
      r.skipend = static_cast<float>(r.breakstart - kSmallOffset);
    }
  }
}

// True when every beat lies strictly inside the section. Entries are the lines ended by a
// line break, read in order; an empty one reads as 0 and fails. A last entry that a hand edit
// left without its line break is checked too, since playback reads it.
bool BeatsInside(const QString& list, float begin, float end) {
  // A list ending in a line feed splits into a trailing empty piece, which is dropped; a list that
  // leaves no entries passes.
  QStringList entries = BeatListWithLineFeeds(list).split('\n');
  if (entries.last().trimmed().isEmpty()) entries.removeLast();
  for (const QString& entry : entries) {
    const float t = MarkerSeconds(entry);
    // Bounds are exclusive: a beat exactly on the begin or end marker fails.
    if (t <= begin || t >= end) return false;
  }
  return true;
}

// One section's markers, copied so the intro and break can share CheckSection.
struct SectionMarkers {
  float begin, end, loop_begin, loop_end;
  int64_t repeat;
};

// Rules 1 to 8 for the intro, 9 to 16 for the break: the same checks with the section's words.
void CheckSection(const SectionMarkers& s, const char* const lines[8], QString& errors) {
  const auto add = [&](int i) { errors += QLatin1String(lines[i]) + '\r'; };
  if (!IsSet(s.begin)) add(0);
  if (!IsSet(s.end)) add(1);
  // The order check needs both markers set, so an unset marker reports only its own line.
  if (IsSet(s.begin) && IsSet(s.end) && s.end < s.begin) add(2);
  const bool loop = IsSet(s.loop_begin) && IsSet(s.loop_end);
  // At most one of these three lines is added: a half-set loop is reported before the repeat count
  // is examined.
  if (!IsSet(s.loop_begin) && IsSet(s.loop_end)) {
    add(3);
  } else if (IsSet(s.loop_begin) && !IsSet(s.loop_end)) {
    add(4);
  } else if (loop && s.repeat <= 0) {
    add(5);
  }
  if (loop && s.loop_end < s.loop_begin) add(6);
  const auto outside = [&](float t) { return t < s.begin || t > s.end; };
  // Gated on loop_begin alone: with the loop end unset, its 0 lies before the begin, so this line
  // joins the missing-end line.
  if (IsSet(s.loop_begin) && (outside(s.loop_begin) || outside(s.loop_end))) add(7);
}

constexpr const char* kIntroLines[8] = {
    "- Intro begin marker not set",
    "- Intro end marker not set",
    "- Intro end marker must be placed after intro start marker",
    "- Intro loop begin marker not set",
    "- Intro loop end marker not set",
    "- Intro loop repeat value can not be 0",
    "- Intro loop end marker must be placed after intro loop start marker",
    "- Intro loop markers must be placed between intro markers",
};

constexpr const char* kBreakLines[8] = {
    "- Break begin marker not set",
    "- Break end marker not set",
    "- Break end marker must be placed after break start marker",
    "- Break loop begin marker not set",
    "- Break loop end marker not set",
    "- Break loop repeat value can not be 0",
    "- Break loop end marker must be placed after break loop start marker",
    "- Break loop markers must be placed between break markers",
};

}  // namespace

QString ValidateRecord(SongRecord& r) {
  Adjust(r);

  QString errors;
  const auto add = [&](const char* line) { errors += QLatin1String(line) + '\r'; };
  CheckSection({r.introstart, r.introend, r.introloopstart, r.introloopend, r.introlooprepeat},
               kIntroLines, errors);
  CheckSection({r.breakstart, r.breakend, r.breakloopstart, r.breakloopend, r.breaklooprepeat},
               kBreakLines, errors);
  const bool skip = IsSet(r.skipstart) && IsSet(r.skipend);
  if (!IsSet(r.skipstart) && IsSet(r.skipend)) {
    add("- Skip begin marker not set");
  } else if (IsSet(r.skipstart) && !IsSet(r.skipend)) {
    add("- Skip end marker not set");
  }
  if (skip && r.skipend < r.skipstart)
    add("- Skip end marker must be placed after skip start marker");
  if (!errors.isEmpty()) return errors;

  // The order of the sections, checked only once every marker is set and in order.
  const auto within = [](float t, float begin, float end) { return begin <= t && t <= end; };
  // With each section already internally ordered, this amounts to requiring that the break start
  // after the intro end.
  if (r.breakstart <= r.introend || r.breakend <= r.introend || r.breakstart <= r.introstart ||
      r.breakend <= r.introstart) {
    add("- Break markers must be set after intro markers");
  }
  // Bounds are inclusive here: a skip marker exactly on an intro or break marker counts as inside.
  if (skip && (within(r.skipstart, r.introstart, r.introend) ||
               within(r.skipend, r.introstart, r.introend))) {
    add("- Skip markers must be set after intro markers");
  }
  if (skip && (within(r.skipstart, r.breakstart, r.breakend) ||
               within(r.skipend, r.breakstart, r.breakend))) {
    add("- Skip markers must be set before break markers");
  }
  if (!BeatsInside(r.introbeatlist, r.introstart, r.introend)) {
    add("- Intro beats must be set between intro markers");
  }
  if (!BeatsInside(r.breakbeatlist, r.breakstart, r.breakend)) {
    add("- Break beats must be set between break markers");
  }
  return errors;
}

// Returns the same text as the one-argument overload, so callers test isEmpty() to know whether
// they may go on.
QString ValidateRecord(SongRecord& record, Dialogs& dialogs) {
  const QString errors = ValidateRecord(record);
  if (!errors.isEmpty()) {
    dialogs.Message("Action not allowed", "The following error(s) must be corrected:\r\r" + errors,
                    DialogIcon::kWarning);
  }
  return errors;
}

}  // namespace tw::editor
