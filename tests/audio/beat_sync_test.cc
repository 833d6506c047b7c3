// The beat sync test rendered offline on a decoding mixer: a click song in the left channel
// stands for the record's song, a click track in the right one for beats.wav, so that every
// beat of both is measurable to the frame.
#include "audio/beat_sync_test.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "audio/mix_fixture.h"
#include "data/marker_text.h"
#include "support/print_qstring.h"

namespace tw::testing {
namespace {

constexpr int64_t kOneMs = kRate / 1000;

// 32 clicks spaced evenly over the file's whole 16 s, as the program's beats.wav holds them.
ClickSong ClickTrack() {
  ClickSong s;
  s.bpm = 120;
  s.first_beat = 0;
  s.beats = 31;  // the file runs one beat past the last of these: 32 beats long
  s.channel = 1;
  for (int k = 0; k < 32; ++k) s.beat_times.push_back(k * 0.5);
  return s;
}

struct Rig {
  QTemporaryDir dir;
  engine::Engine engine;
  engine::Channel mixer;
  QString beats;

  Rig() {
    engine.Start(engine::OutputChoice::kNone);
    mixer = engine.CreateMixer(engine::MixerKind::kDecoding);
    beats = dir.filePath("beats.wav");
    WriteClickSong(beats, ClickTrack());
  }
  QString Song(const ClickSong& song) {
    const QString path = dir.filePath("song.wav");
    WriteClickSong(path, song);
    return path;
  }
  // A 120 BPM song with its intro on beats 0 to 32 and its break on beats 40 to 72.
  SongRecord RegularRecord() {
    const ClickSong song;
    SongRecord r;
    r.filename = Song(song);
    r.introstart = static_cast<float>(song.Beat(0));
    r.introend = static_cast<float>(song.Beat(32));
    r.breakstart = static_cast<float>(song.Beat(40));
    r.breakend = static_cast<float>(song.Beat(72));
    return r;
  }
  // Renders until the test stops the mixer (or `max_seconds`).
  std::vector<float> Render(int block, double max_seconds = 120) {
    std::vector<float> out, buffer(static_cast<size_t>(2 * block));
    while (out.size() < static_cast<size_t>(max_seconds * kRate * 2)) {
      const int64_t n = engine.RenderDecoding(mixer, buffer.data(), block);
      if (n <= 0) break;
      out.insert(out.end(), buffer.begin(), buffer.begin() + 2 * n);
    }
    return out;
  }
};

struct Case {
  const char* name;
  double bpm = 120;
  double first_beat = 0.5;
  int sample_rate = kRate;
  TestSection section = TestSection::kIntro;
  // The section's loop, in beats from the section start, and its repeats.
  int loop_from = 0, loop_to = 0, repeat = 0;
  int block = 4096;
  // Each beat this much longer than the one before (a drummer slowing down), the section's
  // beats marked in its beat list.
  double drift = 0;
};

TEST(BeatSyncTestRender, ClicksFallOnTheSectionsBeatsToItsEnd) {
  for (const Case& c : {
           Case{.name = "an intro at the click track's own tempo"},
           Case{.name = "a break, in small blocks", .section = TestSection::kBreak, .block = 333},
           Case{.name = "a break whose loop ends the section, played three times",
           .section = TestSection::kBreak,
           .loop_from = 8,
           .loop_to = 16,
           .repeat = 2},
           Case{.name = "an intro with a loop inside it, repeated three times",
           .bpm = 133,
           .loop_from = 4,
           .loop_to = 8,
           .repeat = 3,
           .block = 1000},
           Case{.name = "a song at 97 BPM", .bpm = 97, .section = TestSection::kBreak},
           Case{.name = "a 48 kHz file at 104 BPM", .bpm = 104, .sample_rate = 48000},
           Case{.name = "an intro on the file's second frame", .first_beat = 0.00002},
           Case{.name = "a break slowing from 120 to 119 BPM, its beats marked",
           .section = TestSection::kBreak,
           .drift = 0.00013},
       }) {
    SCOPED_TRACE(c.name);
    Rig rig;
    ClickSong song;
    song.bpm = c.bpm;
    song.first_beat = c.first_beat;
    song.sample_rate = c.sample_rate;
    for (int k = 0; k < song.beats; ++k) {
      song.beat_times.push_back(k == 0 ? c.first_beat
                                       : song.beat_times.back() + 60.0 / c.bpm + (k - 1) * c.drift);
    }
    SongRecord r;
    r.filename = rig.Song(song);
    // 32 beats with the loop's repeats: the section is shorter by what the repeats add.
    const int physical = 32 - (c.loop_to - c.loop_from) * static_cast<int>(c.repeat);
    const int first = c.section == TestSection::kIntro ? 0 : 40;
    const auto beat = [&](int k) { return static_cast<float>(song.beat_times[first + k]); };
    const bool intro = c.section == TestSection::kIntro;
    (intro ? r.introstart : r.breakstart) = beat(0);
    (intro ? r.introend : r.breakend) = beat(physical);
    if (c.repeat > 0) {
      (intro ? r.introloopstart : r.breakloopstart) = beat(c.loop_from);
      (intro ? r.introloopend : r.breakloopend) = beat(c.loop_to);
      (intro ? r.introlooprepeat : r.breaklooprepeat) = c.repeat;
    }
    if (c.drift > 0) {
      QString& list = intro ? r.introbeatlist : r.breakbeatlist;
      for (int k = 0; k < 32; ++k) list += MarkerText(beat(k), 4) + '\r';
    }
    // Where each of the section's 33 beats (its end the last) is heard: the song starts a
    // little before the section, and the loop's repeats play regular beats.
    const double lead_in = std::min(0.005, static_cast<double>(beat(0)));
    const auto heard = [&](int k) {
      return lead_in + (c.drift > 0 ? beat(k) - beat(0) : k * 60.0 / c.bpm);
    };
    BeatSyncTest test(rig.engine, rig.mixer, rig.beats, r);
    test.SetBeatVolume(100);
    ASSERT_TRUE(test.Start(c.section));
    const std::vector<float> mix = rig.Render(c.block);

    // The test ends by itself at the section end, loop repeats included.
    const auto frames = static_cast<int64_t>(mix.size() / 2);
    EXPECT_NEAR(frames, Frame(heard(32)), 2);
    EXPECT_FALSE(test.Playing().has_value());

    // The song's 32 beats as heard (a click on the end frame would be the 33rd), and one click
    // of the track on each, from the section start on.
    std::vector<int64_t> song_beats = ClickOnsets(mix, 0);
    std::erase_if(song_beats, [&](int64_t f) { return f > frames - 10; });
    const std::vector<int64_t> clicks = ClickOnsets(mix, 1);
    ASSERT_EQ(song_beats.size(), 32u);
    ASSERT_EQ(clicks.size(), 32u);
    EXPECT_LE(std::llabs(clicks.front() - Frame(lead_in)), 2);
    for (size_t k = 0; k < clicks.size(); ++k) {
      EXPECT_LE(std::llabs(clicks[k] - song_beats[k]), kOneMs) << "beat " << k + 1;
      EXPECT_LE(std::llabs(song_beats[k] - Frame(heard(static_cast<int>(k)))), 2)
          << "the song's beat " << k + 1;
    }
  }
}

// The volume reaches the clicks only; at 0 the song plays on alone.
TEST(BeatSyncTestRender, VolumeZeroSilencesTheClicksOnly) {
  Rig rig;
  const SongRecord r = rig.RegularRecord();
  BeatSyncTest test(rig.engine, rig.mixer, rig.beats, r);
  test.SetBeatVolume(0);
  ASSERT_TRUE(test.Start(TestSection::kBreak));
  const std::vector<float> mix = rig.Render(4096);
  EXPECT_TRUE(ClickOnsets(mix, 1, 0.01f).empty());
  EXPECT_EQ(ClickOnsets(mix, 0).size(), 32u);
}

// Play of the break while the intro plays ends the intro's test and resets its display; the
// section end stops the break's test, whose tick then resets its display and stops its timer.
TEST(BeatSyncTestRender, PlayOfOneSectionEndsTheOtherAndTheEndResetsTheDisplay) {
  Rig rig;
  const SongRecord r = rig.RegularRecord();
  BeatSyncTest test(rig.engine, rig.mixer, rig.beats, r);
  ASSERT_TRUE(test.Start(TestSection::kIntro));
  rig.Render(4096, 1.0);
  EXPECT_TRUE(test.Tick(TestSection::kIntro, 1000));
  EXPECT_TRUE(test.Tick(TestSection::kIntro, 1900));
  EXPECT_EQ(test.Display(TestSection::kIntro).bar(), 900);

  ASSERT_TRUE(test.Start(TestSection::kBreak));
  EXPECT_EQ(test.Playing(), TestSection::kBreak);
  EXPECT_FALSE(test.TimerRunning(TestSection::kIntro));
  EXPECT_EQ(test.Display(TestSection::kIntro).bar(), 0);
  EXPECT_EQ(test.Display(TestSection::kIntro).Remaining(), "-00:16");
  EXPECT_TRUE(test.TimerRunning(TestSection::kBreak));
  const std::vector<float> mix = rig.Render(4096);
  // The intro's streams are gone: only the break was heard since its Play, from its start.
  EXPECT_NEAR(static_cast<double>(mix.size() / 2), Frame(16.005), 2);
  EXPECT_FALSE(test.Tick(TestSection::kBreak, 17000));
  EXPECT_FALSE(test.TimerRunning(TestSection::kBreak));
  EXPECT_EQ(test.Display(TestSection::kBreak).bar(), 0);
  // Stop when nothing plays changes nothing.
  test.Stop(TestSection::kBreak);
  EXPECT_FALSE(test.Playing().has_value());
}

// A file that cannot be opened starts nothing and reports nothing; so does an empty section.
TEST(BeatSyncTestRender, UnopenableFilesAndEmptySectionsStartNothing) {
  struct Row {
    const char* name;
    bool song_missing, beats_missing, empty_section;
  };
  for (const Row& row :
       {Row{"missing song", true, false, false}, Row{"missing click track", false, true, false},
        Row{"song that is no audio", false, false, false},
        Row{"section without markers", false, false, true}}) {
    SCOPED_TRACE(row.name);
    Rig rig;
    ClickSong song;
    SongRecord r;
    r.filename = rig.Song(song);
    if (row.song_missing) r.filename = rig.dir.filePath("gone.wav");
    if (std::string(row.name) == "song that is no audio") {
      QFile f(r.filename);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("not audio at all");
    }
    if (!row.empty_section) {
      r.introstart = 0.5f;
      r.introend = 16.5f;
    }
    const QString beats = row.beats_missing ? rig.dir.filePath("none.wav") : rig.beats;
    BeatSyncTest test(rig.engine, rig.mixer, beats, r);
    EXPECT_FALSE(test.Start(TestSection::kIntro));
    EXPECT_FALSE(test.Playing().has_value());
    EXPECT_FALSE(test.TimerRunning(TestSection::kIntro));
    EXPECT_FALSE(test.Tick(TestSection::kIntro, 100));
    test.Stop(TestSection::kIntro);
  }
}

TEST(BeatTestDisplay, BarCountsTheClockFromTheFirstTick) {
  BeatTestDisplay d(15.6f);
  EXPECT_EQ(d.maximum(), 16000);
  EXPECT_EQ(d.Remaining(), "-00:16");
  d.Tick(5000);  // starts the clock
  EXPECT_EQ(d.bar(), 1);
  d.Tick(5100);
  EXPECT_EQ(d.bar(), 100);
  d.Tick(10600);
  EXPECT_EQ(d.Remaining(), "-00:10");
  // Past the rounded length the bar stays full and nothing below zero is shown.
  d.Tick(40000);
  EXPECT_EQ(d.bar(), 16000);
  EXPECT_EQ(d.Remaining(), "-00:00");
  d.Reset();
  EXPECT_EQ(d.bar(), 0);
  EXPECT_EQ(d.Remaining(), "-00:16");
  // Halves round up, the rest to the nearest second.
  EXPECT_EQ(BeatTestDisplay(15.5f).maximum(), 16000);
  EXPECT_EQ(BeatTestDisplay(15.4f).maximum(), 15000);
  EXPECT_EQ(BeatTestDisplay(0.0f).Remaining(), "-00:00");
}

TEST(BeatTestDisplay, TitleAndSongLabelFollowTheEditor) {
  const QString add = "Tunewright - Database - Add record [track01.mp3]";
  const QString edit = "Tunewright - Database - Edit record [a [b] c.mp3]";
  EXPECT_EQ(BeatTestTitle(add), "Tunewright - Database - Add record - Beat sync test");
  EXPECT_EQ(BeatTestTitle(edit), "Tunewright - Database - Edit record - Beat sync test");
  EXPECT_EQ(BeatTestSongLabel("Don't", "Stop ß", add), "DON'T - STOP SS");
  EXPECT_EQ(BeatTestSongLabel(" a ", "b", add), " A  - B");
  EXPECT_EQ(BeatTestSongLabel("", "Title", add), "track01.mp3");
  EXPECT_EQ(BeatTestSongLabel("Artist", "   ", edit), "a [b] c.mp3");
}

}  // namespace
}  // namespace tw::testing
