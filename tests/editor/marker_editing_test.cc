// Placing and deleting markers, loop repeat answers, the tempo from the markers and the double
// click selections, on records built in the test.
#include "editor/core/marker_editing.h"

#include <gtest/gtest.h>

#include "data/song_statements.h"
#include "editor/core/tempo_derivation.h"
#include "support/print_qstring.h"
#include "support/scripted_dialogs.h"

namespace tw::editor {
namespace {

using testing::ScriptedDialogs;

// Song length in seconds; a completed marker must fall within 0 to this.
constexpr double kSongLength = 300.0;

// The cursor sets the chosen marker, and the unset partner is placed 32 beats away at the typed
// tempo, 32 × 60 / 128 = 15 s. "120." reads as 120: 32 × 60 / 120 = 16 s, so the end lands at 26.
// Intro begin at 295 would need an end at 310 and intro end at 8 a begin at −7, so the partner
// stays 0. Where a section ends equal to or without its partner, the BPM field shows the stored
// tempo, 0.00.
TEST(PlaceMarkerTest, CompletesTheOtherEndThirtyTwoBeatsAwayInsideTheSong) {
  struct Case {
    Marker marker;
    double cursor;
    const char* typed;
    float begin, end;  // the section afterwards
    const char* bpm_field;
  };
  const Case cases[] = {
      // 32 beats at 128 BPM last 15 s.
      {Marker::kIntroBegin, 10, "128", 10, 25, "128.00"},
      {Marker::kIntroEnd, 40, "128", 25, 40, "128.00"},
      {Marker::kBreakBegin, 200, "128", 200, 215, "128.00"},
      {Marker::kBreakEnd, 215, "128", 200, 215, "128.00"},
      // The end would lie after the song's end, the begin before its start: not completed.
      {Marker::kIntroBegin, kSongLength - 5, "128", kSongLength - 5, 0, "0.00"},
      {Marker::kIntroEnd, 8, "128", 0, 8, "0.00"},
      // 60 and 170 and above complete onto the cursor itself; below 60 nothing is completed.
      {Marker::kIntroBegin, 10, "60", 10, 10, "0.00"},
      {Marker::kIntroBegin, 10, "170", 10, 10, "0.00"},
      {Marker::kIntroBegin, 10, "59.9", 10, 0, "0.00"},
      {Marker::kIntroBegin, 10, "", 10, 0, "0.00"},
      // The typed text is read as far as it is a number.
      {Marker::kIntroBegin, 10, "120.", 10, 26, "120.00"},
  };
  for (const Case& c : cases) {
    // kMarkerCaptions is indexed by the Marker value.
    SCOPED_TRACE(std::string(kMarkerCaptions[static_cast<int>(c.marker)]) + " " + c.typed);
    SongRecord r;
    ScriptedDialogs dialogs;
    const EditOutcome out = PlaceMarker(c.marker, c.cursor, c.typed, kSongLength, r, dialogs);
    const bool intro = c.marker == Marker::kIntroBegin || c.marker == Marker::kIntroEnd;
    EXPECT_FLOAT_EQ(intro ? r.introstart : r.breakstart, c.begin);
    EXPECT_FLOAT_EQ(intro ? r.introend : r.breakend, c.end);
    EXPECT_TRUE(out.changed);
    EXPECT_EQ(out.bpm_field.value_or("none"), c.bpm_field);
    // Placing a marker leaves the record's tempo equal to the one derived from its markers.
    EXPECT_EQ(r.bpm, DeriveBpm(r));
    EXPECT_TRUE(dialogs.shown().empty());
  }
}

// Replacing either end of a pair whose two ends are both set asks a Yes/No warning first. No keeps
// the whole record, compared through its insert statement, which lists every column. Yes lets the
// cursor at 13 replace it.
TEST(PlaceMarkerTest, AsksBeforeReplacingASetPairAndKeepsItOnNo) {
  struct Case {
    Marker marker;
    const char* question;
  };
  const Case cases[] = {
      {Marker::kIntroLoopBegin, "Do you really want to replace the intro begin loop marker?"},
      {Marker::kIntroLoopEnd, "Are you sure you want to replace the intro end loop marker?"},
      {Marker::kBreakLoopBegin, "Are you sure you want to replace the break loop begin marker?"},
      {Marker::kBreakLoopEnd, "Are you sure you want to replace the break loop end marker?"},
      {Marker::kIntroBegin, "Are you sure you want to replace the intro begin marker?"},
      {Marker::kIntroEnd, "Are you sure you want to replace the intro end marker?"},
      {Marker::kBreakBegin, "Are you sure you want to replace the break begin marker?"},
      {Marker::kBreakEnd, "Are you sure you want to replace the break end marker?"},
  };
  SongRecord full;
  full.introstart = 10, full.introend = 25, full.introloopstart = 12, full.introloopend = 14;
  full.breakstart = 200, full.breakend = 215, full.breakloopstart = 202, full.breakloopend = 204;
  full.introlooprepeat = full.breaklooprepeat = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    SongRecord r = full;
    ScriptedDialogs dialogs;
    // Each scripted answer serves the next question shown.
    dialogs.AnswerNext(DialogAnswer::kNo);
    EXPECT_FALSE(PlaceMarker(c.marker, 13, "128", kSongLength, r, dialogs).changed);
    ASSERT_EQ(dialogs.Messages(), std::vector<QString>{QString("Warning|") + c.question});
    EXPECT_EQ(dialogs.shown()[0].buttons, DialogButtons::kYesNo);
    EXPECT_EQ(SongInsertStatement(r), SongInsertStatement(full));

    dialogs.AnswerNext(DialogAnswer::kYes);
    EXPECT_TRUE(PlaceMarker(c.marker, 13, "128", kSongLength, r, dialogs).changed);
    EXPECT_NE(SongInsertStatement(r), SongInsertStatement(full));
  }

  // A marker whose partner is unset is replaced without a question.
  SongRecord half;
  // Only the begin is set, so intro begin is replaced straight away at 11.
  half.introstart = 10;
  ScriptedDialogs dialogs;
  PlaceMarker(Marker::kIntroBegin, 11, "", kSongLength, half, dialogs);
  EXPECT_FLOAT_EQ(half.introstart, 11);
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST(PlaceMarkerTest, OffsetsSkipAndBeatsAreNeverQuestioned) {
  SongRecord r;
  r.introstart = 10, r.introend = 25, r.breakstart = 200, r.breakend = 215;
  r.skipstart = 50, r.skipend = 60;
  r.introbeatlist = "00.11.000\r";
  ScriptedDialogs dialogs;
  PlaceMarker(Marker::kIntroPrestart, 9.5, "", kSongLength, r, dialogs);
  PlaceMarker(Marker::kBreakMute, 214, "", kSongLength, r, dialogs);
  PlaceMarker(Marker::kBreakContinue, 216.25, "", kSongLength, r, dialogs);
  PlaceMarker(Marker::kSkipBegin, 70, "", kSongLength, r, dialogs);
  PlaceMarker(Marker::kSkipEnd, 80, "", kSongLength, r, dialogs);
  PlaceMarker(Marker::kIntroBeat, 12.3456, "", kSongLength, r, dialogs);
  PlaceMarker(Marker::kBreakBeat, 201, "", kSongLength, r, dialogs);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_FLOAT_EQ(r.introprefix, 0.5f);
  EXPECT_FLOAT_EQ(r.breakmute, 1.0f);
  EXPECT_FLOAT_EQ(r.breakcontinue, 1.25f);
  EXPECT_FLOAT_EQ(r.skipstart, 70);
  EXPECT_FLOAT_EQ(r.skipend, 80);
  // Carriage returns become line feeds; the new entry is the 3-decimal cursor text.
  EXPECT_EQ(r.introbeatlist, "00.11.000\n00:12.345\n");
  EXPECT_EQ(r.breakbeatlist, "03:21.000\n");

  // A prestart after the intro begin gives a negative offset, kept as placed.
  PlaceMarker(Marker::kIntroPrestart, 10.5, "", kSongLength, r, dialogs);
  // 10 − 10.5 = −0.5.
  EXPECT_FLOAT_EQ(r.introprefix, -0.5f);
  // A hand-edited last entry without its line break does not run into the new one.
  r.breakbeatlist = "03:21.000";
  PlaceMarker(Marker::kBreakBeat, 202, "", kSongLength, r, dialogs);
  EXPECT_EQ(r.breakbeatlist, "03:21.000\n03:22.000\n");
}

// Deleting a beat removes the last entry of the list and turns carriage returns into line feeds.
// On an empty list it changes nothing. Beats and the other offsets give no BPM field text.
TEST(DeleteMarkerTest, UnsetsMarkersAndRemovesTheLastBeat) {
  SongRecord r;
  r.bpm = 100;
  r.introstart = 10, r.introend = 25, r.breakstart = 200, r.breakend = 215;
  r.introprefix = 1, r.skipstart = 50;
  r.introbeatlist = "00.11.000\r00.12.000\r";
  EditOutcome out = DeleteMarker(Marker::kIntroBeat, r);
  EXPECT_EQ(r.introbeatlist, "00.11.000\n");
  EXPECT_FALSE(out.bpm_field.has_value());
  DeleteMarker(Marker::kIntroBeat, r);
  EXPECT_EQ(r.introbeatlist, "");
  DeleteMarker(Marker::kIntroBeat, r);
  EXPECT_EQ(r.introbeatlist, "");

  DeleteMarker(Marker::kIntroPrestart, r);
  DeleteMarker(Marker::kSkipBegin, r);
  EXPECT_EQ(r.introprefix, 0);
  EXPECT_EQ(r.skipstart, 0);

  // The field shows the tempo the markers give now; the stored tempo stays.
  out = DeleteMarker(Marker::kBreakEnd, r);
  EXPECT_EQ(r.breakend, 0);
  // Only the intro 10–25 remains, 15 s for 32 beats, giving 128.
  EXPECT_EQ(out.bpm_field.value_or(""), "128.00");
  out = DeleteMarker(Marker::kIntroBegin, r);
  // No section is left, so the field falls back to the stored 100.
  EXPECT_EQ(out.bpm_field.value_or(""), "100.00");
  EXPECT_EQ(r.bpm, 100);
}

// One number is kept within 1 to 31: "0", "-4" and "abc" give 1 and "99" gives 31. Two
// comma-separated numbers give the counts in the table, and a third value is ignored. A zero,
// missing or non-numeric second number, a blank answer or a cancel leave the count at 5 and report
// no change. The BPM field is present exactly when something changed.
TEST(AskLoopRepeatTest, AnswersGiveCountsWithinOneToThirtyOne) {
  struct Case {
    std::optional<QString> answer;
    int64_t count;  // the stored count afterwards; it starts at 5
    bool changed;
  };
  const Case cases[] = {
      {"3", 3, true},           {" 24, 4 ", 2, true},
      {"30, 4", 1, true},       {"0, 1", 31, true},
      {"0", 1, true},           {"-4", 1, true},
      {"99", 31, true},         {"abc", 1, true},
      {"24,4,9", 2, true},      {"24, 0", 5, false},
      {"24,", 5, false},        {"24, x", 5, false},
      {"", 5, false},           {"   ", 5, false},
      {std::nullopt, 5, false}, {"99999999999999999999, 1", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(cancel)").toStdString());
    SongRecord r;
    r.breakstart = 200, r.breakend = 212, r.breakloopstart = 204, r.breakloopend = 206;
    r.breaklooprepeat = 5;
    ScriptedDialogs dialogs;
    dialogs.EnterNext(c.answer);
    const EditOutcome out = AskLoopRepeat(Section::kBreak, r, dialogs);
    EXPECT_EQ(r.breaklooprepeat, c.count);
    EXPECT_EQ(out.changed, c.changed);
    EXPECT_EQ(out.bpm_field.has_value(), c.changed);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "break loop");
    // The prompt is pre-filled with the current count.
    EXPECT_EQ(dialogs.shown()[0].pattern, "5");  // the default text
  }
}

TEST(AskLoopRepeatTest, PromptNamesTheSection) {
  SongRecord r;
  ScriptedDialogs dialogs;
  dialogs.EnterNext("2");
  AskLoopRepeat(Section::kIntro, r, dialogs);
  EXPECT_EQ(r.introlooprepeat, 2);
  EXPECT_EQ(dialogs.shown()[0].title, "intro loop");
  EXPECT_EQ(dialogs.shown()[0].text,
            "Fill in how often the intro loop has to be repeated \n\nIf you don't know how to "
            "calculate this value you may also \nenter the number of beats between the 'intro "
            "begin'-marker and 'intro end'-marker\nand the number of beats between the 'intro "
            "loop begin'-marker and 'intro loop end'-marker\n(separate these values by a comma)");
}

// Each section counts for 32 beats. Its duration is end − begin, plus loop length × repeats when
// both loop markers are set, as the cases show. Intro 15 s gives 128, break 16 s gives 120, and
// both give their mean, 124. A 40 s section (48 BPM) or a 10 s one (192 BPM) is left out, as are
// reversed or equal markers. With no section counted the stored tempo, 99, is returned.
TEST(DeriveBpmTest, SectionsWithTheirLoopsGiveTheTempo) {
  struct Case {
    const char* what;
    float is, ie, ils, ile;
    int64_t ir;
    float bs, be;
    float expected;
  };
  const Case cases[] = {
      {"intro only", 10, 25, 0, 0, 1, 0, 0, 128},
      {"break only", 0, 0, 0, 0, 1, 200, 216, 120},
      {"both averaged", 10, 25, 0, 0, 1, 200, 216, 124},
      // 12 s plus 2 repeats of 1.5 s = 15 s.
      {"loop repeats count", 10, 22, 12, 13.5, 2, 0, 0, 128},
      {"one loop marker counts nothing", 10, 25, 12, 0, 2, 0, 0, 128},
      {"section too slow counts nothing", 10, 50, 0, 0, 1, 200, 216, 120},
      {"section too fast counts nothing", 10, 20, 0, 0, 1, 0, 0, 99},
      {"end before begin counts nothing", 25, 10, 0, 0, 1, 0, 0, 99},
      {"equal markers count nothing", 10, 10, 0, 0, 1, 0, 0, 99},
      {"no sections: the stored tempo", 0, 0, 0, 0, 1, 0, 0, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SongRecord r;
    r.bpm = 99;
    r.introstart = c.is, r.introend = c.ie, r.introloopstart = c.ils, r.introloopend = c.ile;
    r.introlooprepeat = c.ir;
    r.breakstart = c.bs, r.breakend = c.be;
    EXPECT_FLOAT_EQ(DeriveBpm(r), c.expected);
  }
}

TEST(BpmFieldTest, FilterAndFormat) {
  // Only ASCII digits and the dot are kept, up to six characters. Arabic-Indic digits and the
  // minus sign are dropped.
  EXPECT_EQ(FilterBpmText("12a8.5x3"), "128.53");
  EXPECT_EQ(FilterBpmText("1234567"), "123456");
  EXPECT_EQ(FilterBpmText("-١٢8"), "8");
  // The field shows two decimals, so 127.999 rounds to 128.00.
  EXPECT_EQ(BpmFieldText(127.999f), "128.00");
  EXPECT_EQ(BpmFieldText(95.5f), "95.50");
}

// EditorPosition holds cursor, view start and view end. A region needs its begin set (0 counts as
// unset), the cursor between begin and end inclusive, and both ends inside the view. {12, 11, 100}
// loses begin 10 and {12, 0, 24} loses end 25.
TEST(SelectionTest, RegionNeedsSetEndsInViewAroundTheCursor) {
  const EditorPosition at12{12, 0, 100};
  ASSERT_TRUE(SelectRegion(10, 25, at12).has_value());
  EXPECT_EQ(SelectRegion(10, 25, at12)->start, 10);
  EXPECT_EQ(SelectRegion(10, 25, at12)->length(), 15);
  EXPECT_TRUE(SelectRegion(12, 25, at12).has_value());  // bounds included
  EXPECT_FALSE(SelectRegion(0, 25, at12).has_value());
  EXPECT_FALSE(SelectRegion(13, 25, at12).has_value());
  EXPECT_FALSE(SelectRegion(10, 25, {12, 11, 100}).has_value());
  EXPECT_FALSE(SelectRegion(10, 25, {12, 0, 24}).has_value());
}

// A cursor inside a loop selects the loop, then inside a section the section. Otherwise the
// selection runs from the cursor to the nearest marker in the chosen direction that lies in view,
// or to the section's other end when one end is out of view. The prestart lies at introstart −
// introprefix = 8, the mute at breakend − breakmute = 210 and continue at breakend + breakcontinue
// = 220.
TEST(SelectionTest, DoubleClickTakesLoopsThenSectionsThenTheNearestMarker) {
  SongRecord r;
  r.introprefix = 2;  // prestart at 8
  r.introstart = 10, r.introend = 25, r.introloopstart = 12, r.introloopend = 14;
  r.breakstart = 200, r.breakend = 215;
  r.breakmute = 5;      // at 210
  r.breakcontinue = 5;  // at 220
  r.skipstart = 100, r.skipend = 150;
  struct Case {
    double cursor, view_start, view_end;
    bool leftwards;
    std::optional<std::pair<double, double>> selection;
  };
  const Case cases[] = {
      {13, 0, 300, true, std::pair{12.0, 14.0}},     // the loop before its section
      {20, 0, 300, false, std::pair{10.0, 25.0}},    // the intro
      {20, 11, 300, false, std::pair{20.0, 25.0}},   // intro begin out of view: to intro end
      {9, 0, 300, true, std::pair{8.0, 9.0}},        // the prestart
      {9, 8.5, 300, true, std::nullopt},             // nothing left of it in view
      {120, 0, 300, true, std::pair{100.0, 120.0}},  // skip begin
      {120, 0, 300, false, std::pair{120.0, 150.0}},
      {217, 0, 300, true, std::pair{215.0, 217.0}},   // the break end is nearer than the mute
      {217, 0, 300, false, std::pair{217.0, 220.0}},  // continue
      {250, 0, 300, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    const auto s = SelectToNearestMarker(r, {c.cursor, c.view_start, c.view_end}, c.leftwards);
    ASSERT_EQ(s.has_value(), c.selection.has_value());
    if (s) {
      EXPECT_DOUBLE_EQ(s->start, c.selection->first);
      EXPECT_DOUBLE_EQ(s->end, c.selection->second);
    }
  }
}

// Captions match exactly, including case.
TEST(MarkerListTest, CaptionsInOrder) {
  EXPECT_EQ(MarkerFromCaption("Intro begin"), Marker::kIntroBegin);
  EXPECT_EQ(MarkerFromCaption("Break continue"), Marker::kBreakContinue);
  EXPECT_EQ(MarkerFromCaption("Skip end"), Marker::kSkipEnd);
  EXPECT_FALSE(MarkerFromCaption("skip end").has_value());
}

}  // namespace
}  // namespace tw::editor
