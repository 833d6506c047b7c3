// The validation's error lines, their order, the silent adjustments and its message box.
#include "editor/core/record_validation.h"

#include <functional>

#include <gtest/gtest.h>

#include "data/marker_text.h"
#include "support/print_qstring.h"
#include "support/scripted_dialogs.h"

namespace tw::editor {
namespace {

// Intro 10-25 with a loop 12-14, break 200-215 with a loop 202-204, skip 100-150, one beat
// each: a record with nothing to say.
SongRecord ValidRecord() {
  // Each case below starts from this record and changes only what it tests, so any line in the
  // result comes from that change alone.
  SongRecord r;
  r.introstart = 10, r.introend = 25, r.introloopstart = 12, r.introloopend = 14;
  r.breakstart = 200, r.breakend = 215, r.breakloopstart = 202, r.breakloopend = 204;
  r.introlooprepeat = r.breaklooprepeat = 1;
  r.skipstart = 100, r.skipend = 150;
  // Each list holds one entry, ended by \r in the intro and by \n in the break; the break's
  // 03:21.000 is 201 seconds, strictly inside 200 to 215.
  r.introbeatlist = "00.11.000\r";
  r.breakbeatlist = "03:21.000\n";
  return r;
}

// Ends every line, the last one too, with '\r', the form the validation text takes; an empty list
// gives the empty string a valid record returns.
QString Lines(std::initializer_list<const char*> lines) {
  QString text;
  for (const char* line : lines) text += QLatin1String(line) + '\r';
  return text;
}

TEST(ValidateRecordTest, EachFaultGivesItsLinesInOrder) {
  // Each case's whole expected text is compared, so the order of its lines is checked as well as
  // which lines appear.
  struct Case {
    const char* what;
    std::function<void(SongRecord&)> change;
    QString lines;
  };
  // Within a section the lines come in a fixed order: markers not set, end before start, repeat of
  // 0, then the line saying the loop lies outside the section.
  const Case cases[] = {
      {"valid", [](SongRecord&) {}, ""},
      {"empty record", [](SongRecord& r) { r = SongRecord(); },
       Lines({"- Intro begin marker not set", "- Intro end marker not set",
              "- Break begin marker not set", "- Break end marker not set"})},
      {"intro reversed", [](SongRecord& r) { std::swap(r.introstart, r.introend); },
       Lines({"- Intro end marker must be placed after intro start marker",
              "- Intro loop markers must be placed between intro markers"})},
      {"intro loop begin missing", [](SongRecord& r) { r.introloopstart = 0; },
       Lines({"- Intro loop begin marker not set"})},
      // A set loop begin with no end also lies outside the intro (the end reads as 0).
      {"intro loop end missing", [](SongRecord& r) { r.introloopend = 0; },
       Lines({"- Intro loop end marker not set",
              "- Intro loop markers must be placed between intro markers"})},
      {"intro repeat 0", [](SongRecord& r) { r.introlooprepeat = 0; },
       Lines({"- Intro loop repeat value can not be 0"})},
      {"intro loop reversed and outside",
       [](SongRecord& r) { r.introloopstart = 30, r.introloopend = 20; },
       Lines({"- Intro loop end marker must be placed after intro loop start marker",
              "- Intro loop markers must be placed between intro markers"})},
      {"break faults",
       [](SongRecord& r) {
         // The break becomes 215 to 200, so its loop at 202-204 no longer lies between the markers
         // and the third line appears.
         std::swap(r.breakstart, r.breakend);
         r.breaklooprepeat = 0;
       },
       Lines({"- Break end marker must be placed after break start marker",
              "- Break loop repeat value can not be 0",
              "- Break loop markers must be placed between break markers"})},
      {"break loop begin missing", [](SongRecord& r) { r.breakloopstart = 0; },
       Lines({"- Break loop begin marker not set"})},
      {"break loop end missing", [](SongRecord& r) { r.breakloopend = 0; },
       Lines({"- Break loop end marker not set",
              "- Break loop markers must be placed between break markers"})},
      {"break loop reversed", [](SongRecord& r) { std::swap(r.breakloopstart, r.breakloopend); },
       Lines({"- Break loop end marker must be placed after break loop start marker"})},
      {"skip begin missing", [](SongRecord& r) { r.skipstart = 0; },
       Lines({"- Skip begin marker not set"})},
      {"skip end missing", [](SongRecord& r) { r.skipend = 0; },
       Lines({"- Skip end marker not set"})},
      {"skip reversed", [](SongRecord& r) { r.skipstart = 150, r.skipend = 100; },
       Lines({"- Skip end marker must be placed after skip start marker"})},
      // The rules of order speak only when rules 1 to 19 are clean.
      {"break before intro end",
       [](SongRecord& r) {
         // The intro now ends at 40, past the break start at 30; the break loop moves to 31-32 so
         // it still lies inside the break.
         r.introend = 40, r.breakstart = 30, r.breakloopstart = 31, r.breakloopend = 32;
         // With both skip markers at 0 there is no skip region and no line, unlike the cases where
         // only one of them is 0.
         r.skipstart = r.skipend = 0;
         r.breakbeatlist = "";
       },
       Lines({"- Break markers must be set after intro markers"})},
      {"rule 20 silenced by rule 1",
       [](SongRecord& r) {
         // Intro end 40 still lies past break start 30, but the missing intro begin fails rule 1
         // and the order rule stays silent.
         r.introend = 40, r.breakstart = 30, r.introstart = 0;
         r.skipstart = r.skipend = 0;
       },
       Lines({"- Intro begin marker not set"})},
      // The skip region is pulled into the gap first, so only one reaching into the break
      // from beyond it is left to report.
      {"skip inside the break", [](SongRecord& r) { r.skipstart = 205, r.skipend = 250; },
       Lines({"- Skip end marker must be placed after skip start marker"})},
      {"skip inside the intro after adjusting",
       [](SongRecord& r) { r.skipstart = 5, r.skipend = 20; },
       Lines({"- Skip end marker must be placed after skip start marker"})},
      {"beat on the intro begin", [](SongRecord& r) { r.introbeatlist = "00:11.000\r00:10.000\r"; },
       Lines({"- Intro beats must be set between intro markers"})},
      {"beat on the break end", [](SongRecord& r) { r.breakbeatlist = "03:35.000\n"; },
       Lines({"- Break beats must be set between break markers"})},
      {"empty beat entry", [](SongRecord& r) { r.breakbeatlist = "03:21.000\n\n"; },
       Lines({"- Break beats must be set between break markers"})},
      {"backslash sequences are line breaks",
       [](SongRecord& r) { r.introbeatlist = "00:11.000\\n00:30.000\\n"; },
       Lines({"- Intro beats must be set between intro markers"})},
      {"an unterminated last entry is checked",
       [](SongRecord& r) { r.introbeatlist = "00:11.000\n00:30.000"; },
       Lines({"- Intro beats must be set between intro markers"})},
      {"both beat lists",
       [](SongRecord& r) {
         // 00:05.000 is 5 seconds, before the intro start at 10.
         r.introbeatlist = "00:05.000\n";
         // A list holding only an empty entry fails just as a list with a trailing empty entry
         // does.
         r.breakbeatlist = "\n";
       },
       Lines({"- Intro beats must be set between intro markers",
              "- Break beats must be set between break markers"})},
  };
  for (const Case& c : cases) {
    // Names the failing case in the test output.
    SCOPED_TRACE(c.what);
    // A fresh record for every case, so changes never carry over from one case to the next.
    SongRecord r = ValidRecord();
    c.change(r);
    // Compared as std::string so a failure prints both texts readably.
    EXPECT_EQ(ValidateRecord(r).toStdString(), c.lines.toStdString());
  }
}

TEST(ValidateRecordTest, SkipRegionMeetingTheBreakIsReported) {
  // A skip region that begins in the gap and is then pulled before the break cannot reach the
  // break; one that lies wholly inside the intro or break after adjusting is reported.
  SongRecord r = ValidRecord();
  // The break moves to 120-135, leaving a gap from intro end 25 to break start 120 that holds the
  // skip start at 30.
  r.breakstart = 120, r.breakend = 135, r.breakloopstart = 122, r.breakloopend = 124;
  // The beat at 201 seconds would lie outside the moved break.
  r.breakbeatlist = "";
  r.skipstart = 30, r.skipend = 130;  // the end is pulled to 119.985
  EXPECT_EQ(ValidateRecord(r), "");
  // The adjustment is written back into the record passed in: 120 minus a 0.015 s margin gives
  // 119.985.
  EXPECT_FLOAT_EQ(r.skipend, 119.985f);

  r = ValidRecord();
  // A skip region from 10 to 12 lies wholly inside the intro 10-25.
  r.introstart = 10, r.introend = 25, r.skipstart = 10, r.skipend = 12;
  // Both intro loop markers at 0 leave the loop unset without a line.
  r.introloopstart = r.introloopend = 0;
  // skipstart moves to 25.015, past skipend: rule 19 alone.
  EXPECT_EQ(ValidateRecord(r), Lines({"- Skip end marker must be placed after skip start marker"}));
  // The intro end 25 plus the same 0.015 s margin.
  EXPECT_FLOAT_EQ(r.skipstart, 25.015f);
}

TEST(ValidateRecordTest, SmallOffsetsAreRaisedAndAdjustmentsStayDespiteErrors) {
  // prefix and continuation go into introprefix and breakcontinue; the _after values are what
  // validation must leave in them.
  struct Case {
    float prefix, continuation;
    float prefix_after, continuation_after;
  };
  // A value above 0 but below 0.015 is raised to 0.015; 0.015 or more, 0 and negatives stay as
  // they are.
  const Case cases[] = {
      {0.01f, 0.001f, 0.015f, 0.015f},
      {0.015f, 0.02f, 0.015f, 0.02f},
      {-0.5f, 0, -0.5f, 0},  // a negative prestart is not refused
  };
  for (const Case& c : cases) {
    SongRecord r = ValidRecord();
    r.introprefix = c.prefix;
    r.breakcontinue = c.continuation;
    r.breakmute = 0.001f;  // the mute offset is not raised
    r.introstart = 0;      // an error: the adjustments stay all the same
    EXPECT_FALSE(ValidateRecord(r).isEmpty());
    EXPECT_FLOAT_EQ(r.introprefix, c.prefix_after);
    EXPECT_FLOAT_EQ(r.breakcontinue, c.continuation_after);
    EXPECT_FLOAT_EQ(r.breakmute, 0.001f);
  }
  SongRecord r = ValidRecord();
  r.introprefix = 0.01f;
  ValidateRecord(r);
  // The float nearest 0.015 lies just below it, and the text with four digits reads 0.0149, so
  // that digit is cut, not rounded.
  EXPECT_EQ(MarkerText(r.introprefix, 4), "00:00.0149");
}

TEST(ValidateRecordTest, ErrorsAreShownOnce) {
  // Records each dialog instead of showing it, so the test can read what would have appeared.
  testing::ScriptedDialogs dialogs;
  SongRecord r = ValidRecord();
  // A valid record returns "" and shows no box at all.
  EXPECT_EQ(ValidateRecord(r, dialogs), "");
  EXPECT_TRUE(dialogs.shown().empty());

  r.introstart = 0;
  r.skipend = 0;
  EXPECT_EQ(ValidateRecord(r, dialogs),
            Lines({"- Intro begin marker not set", "- Skip end marker not set"}));
  // Both errors go into one warning box, not one box each.
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].title, "Action not allowed");
  EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::kWarning);
  // The box text is a heading, an empty line (the two \r), then the same lines the function
  // returns.
  EXPECT_EQ(dialogs.shown()[0].text,
            "The following error(s) must be corrected:\r\r- Intro begin marker not set\r"
            "- Skip end marker not set\r");
}

}  // namespace
}  // namespace tw::editor
