// The analysis's suggestion written into a record as the editor holds it: it validates, the
// beat lists hold the beats strictly inside each block, and the tempo follows the markers.
#include <gtest/gtest.h>

#include "data/marker_text.h"
#include "data/song_record.h"
#include "editor/core/record_validation.h"
#include "editor/core/suggested_markers.h"
#include "editor/core/tempo_derivation.h"

namespace tw::editor {
namespace {

// Builds a found section of block_beats beats, spaced period apart from start; its end lies one
// period past the last beat.
analysis::SuggestedSection Section(double start, double period, int block_beats) {
  analysis::SuggestedSection s;
  s.found = true;
  for (int i = 0; i < block_beats; ++i) s.beats.push_back(start + i * period);
  s.start = start;
  s.end = start + block_beats * period;
  // A block shorter than kSectionBeats is looped over its whole length, repeated enough times to
  // fill out kSectionBeats.
  if (block_beats < analysis::kSectionBeats) {
    s.has_loop = true;
    s.loop = {s.start, s.end, analysis::kSectionBeats / block_beats - 1};
  }
  s.beat = {true, 1};
  s.bass = {true, 0.8};
  return s;
}

TEST(SuggestedMarkersTest, FillsSectionsThatValidateAndGiveTheGridsTempo) {
  // 60 / 126 is about 0.476 seconds per beat.
  const double period = 60.0 / 126.0;
  analysis::SongAnalysis a;
  a.bpm = 126.0;
  a.intro = Section(0.0, period, 32);  // on the first sample
  a.brk = Section(150.5, period, 16);  // a short outro, looped once
  SongRecord record;
  record.artist = "Kept";
  record.introfade = 1;
  ApplySuggestedMarkers(a, record);

  EXPECT_EQ(record.artist, "Kept");
  EXPECT_EQ(record.introfade, 1);
  EXPECT_FLOAT_EQ(record.introstart, 0.001f);  // 0 would be no marker
  EXPECT_NEAR(record.introend, 32 * period, 1e-4);
  // Of 32 beats, the first sits on the start marker, so 31 lie strictly inside; likewise 15 of the
  // break's 16.
  EXPECT_EQ(BeatListCount(record.introbeatlist), 31);
  EXPECT_EQ(BeatListCount(record.breakbeatlist), 15);
  // The first entry is the second beat, one period in, ended by "\n".
  EXPECT_TRUE(record.introbeatlist.startsWith(MarkerText(static_cast<float>(period), 3) + "\n"));
  // The full 32-beat intro has no loop, and 0 means no marker.
  EXPECT_EQ(record.introloopstart, 0.0f);
  EXPECT_FLOAT_EQ(record.breakloopstart, record.breakstart);
  EXPECT_FLOAT_EQ(record.breakloopend, record.breakend);
  EXPECT_EQ(record.breaklooprepeat, 1);
  EXPECT_EQ(record.introbeats, 1);
  EXPECT_EQ(record.introbass, 1);
  EXPECT_EQ(record.intromelody, 0);
  EXPECT_TRUE(ValidateRecord(record).isEmpty()) << ValidateRecord(record).toStdString();
  EXPECT_NEAR(DeriveBpm(record), 126.0, 0.01);
  EXPECT_TRUE(HasSectionMarkers(record));
}

TEST(SuggestedMarkersTest, ASectionNotFoundIsClearedAndAnEmptyRecordHasNoMarkers) {
  SongRecord record;
  EXPECT_FALSE(HasSectionMarkers(record));
  // A beat list alone counts as markers, even with every marker at 0.
  record.breakbeatlist = "00:10.000\n";
  EXPECT_TRUE(HasSectionMarkers(record));
  record.breakstart = 9.0f;
  record.breakend = 20.0f;
  record.breakloopstart = 10.0f;
  record.breakloopend = 12.0f;
  record.breaklooprepeat = 3;
  record.bpm = 99.0f;
  // Nothing found clears the break, resets its repeat to 1 and keeps the old tempo, since the
  // analysis gives none.
  analysis::SongAnalysis a;  // nothing found, no tempo
  ApplySuggestedMarkers(a, record);
  EXPECT_FALSE(HasSectionMarkers(record));
  EXPECT_EQ(record.breaklooprepeat, 1);
  EXPECT_EQ(record.bpm, 99.0f);
}

}  // namespace
}  // namespace tw::editor
