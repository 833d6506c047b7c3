// Songs the mix cannot play where it needs them: every render ends, with the song named for
// "Playing error", and a slow file never costs the current song a sync.
#include <gtest/gtest.h>

#include <future>

#include "audio/mix_fixture.h"

namespace tw::testing {
namespace {

ClickSong Song(double bpm, int channel) {
  ClickSong s;
  s.bpm = bpm;
  s.channel = channel;
  return s;
}

// Cuts a written click song to its first `seconds` (the header's sizes stay as they were, as in
// a download that broke off).
void CutShort(const QString& path, double seconds) {
  QFile file(path);
  ASSERT_TRUE(file.resize(44 + 4 * static_cast<int64_t>(seconds * kRate)));
}

double Seconds(const std::vector<float>& mix) {
  return static_cast<double>(mix.size() / 2) / kRate;
}

TEST(MixFailure, ASongEndingBeforeItsMarkersStopsTheMixWithAPlayingError) {
  struct Case {
    const char* name;
    int bad;          // the row of the bad song in A, B, C, D
    double cut;       // its file cut to this many seconds; 0 keeps it whole
    bool break_past;  // its break end lies past its file's end
    double stops_at;  // seconds of mix rendered
  };
  const ClickSong a = Song(120, 0);
  const ClickSong b = Song(120, 1);
  // A's break starts at 20.5 s; the hand-over to B comes at its break end less 25 ms.
  const double handover = a.Beat(72) - 0.025;
  for (const Case& c : {
           Case{"the third song is one frame long", 2, 1.0 / kRate, false, handover},
           Case{"the third song ends before its intro end", 2, 10.0, false, handover},
           Case{"the third song's break ends past its file", 2, 0, true, handover},
           Case{"the second song ends before its intro end", 1, 10.0, false, 0},
           Case{"the first song ends before its break", 0, 18.0, false, 0},
       }) {
    SCOPED_TRACE(c.name);
    MixRig rig;
    std::vector<PlaylistEntry> entries;
    for (int i = 0; i < 4; ++i) {
      const ClickSong& s = i % 2 == 0 ? a : b;
      const QString name = QString("song%1.wav").arg(i + 1);
      rig.Add(s, name);
      PlaylistEntry e = MarkedEntry(s, name, i + 1, 40, kRate);
      Grids(&e);
      if (i == c.bad && c.cut > 0) CutShort(rig.Folder() + name, c.cut);
      if (i == c.bad && c.break_past) e.breakend = static_cast<float>(s.Beat(s.beats + 20));
      entries.push_back(e);
    }
    rig.playlist().entries = entries;
    const std::vector<float> mix = rig.Render(300);
    EXPECT_NEAR(Seconds(mix), c.stops_at, 0.01);
    const QString path = rig.Folder() + entries[static_cast<size_t>(c.bad)].filename;
    EXPECT_TRUE(rig.host().stopped() || c.stops_at == 0);
    EXPECT_EQ(rig.scheduler().TakePlayingError(), path);
    EXPECT_EQ(PlayingErrorText(path), "File cannot be played: " + path);
    // A cue stops at once, with the message; the worker's stop is the player's to show.
    EXPECT_EQ(rig.dialogs().Messages(),
              c.stops_at == 0 ? std::vector<QString>{"Playing error|File cannot be played: " + path}
                              : std::vector<QString>{});
  }
}

// A stored repeat count far beyond the editor's 31 (a damaged record) plays 31 repeats.
TEST(MixFailure, StoredLoopRepeatsAreBoundedAtThirtyOne) {
  std::vector<double> lengths;
  for (int64_t repeat : {int64_t{31}, int64_t{2000000000}}) {
    MixRig rig;
    const ClickSong a = Song(120, 0);
    const ClickSong b = Song(120, 1);
    PlaylistEntry ea = MarkedEntry(a, rig.Add(a, "a.wav"), 1, 40, kRate);
    PlaylistEntry eb = MarkedEntry(b, rig.Add(b, "b.wav"), 2, 40, kRate);
    ea.breakloopstart = static_cast<float>(a.Beat(64));
    ea.breakloopend = static_cast<float>(a.Beat(68));
    ea.breaklooprepeat = repeat;
    eb.introloopstart = static_cast<float>(b.Beat(4));
    eb.introloopend = static_cast<float>(b.Beat(8));
    eb.introlooprepeat = repeat;
    Grids(&ea);
    Grids(&eb);
    rig.playlist().entries = {ea, eb};
    lengths.push_back(Seconds(rig.Render(600)));
    EXPECT_TRUE(rig.host().stopped());
  }
  EXPECT_GT(lengths[0], 31 * 2.0);
  EXPECT_EQ(lengths[1], lengths[0]);
}

// Cued while stopped, nothing is said; the song that cannot be played waits for Play.
TEST(MixFailure, ACueWhileStoppedKeepsTheSongThatCannotBePlayed) {
  struct Case {
    const char* name;
    int bad;       // row of the bad song; -1: none
    bool missing;  // else undecodable: text under a song's name
  };
  for (const Case& c : {Case{"first undecodable", 0, false}, Case{"second missing", 1, true},
                        Case{"second undecodable", 1, false}, Case{"both fine", -1, false}}) {
    SCOPED_TRACE(c.name);
    MixRig rig;
    const ClickSong a = Song(120, 0);
    std::vector<PlaylistEntry> entries;
    for (int i = 0; i < 3; ++i) {
      const QString name = QString("song%1.wav").arg(i + 1);
      rig.Add(a, name);
      PlaylistEntry e = MarkedEntry(a, name, i + 1, 40, kRate);
      Grids(&e);
      entries.push_back(e);
    }
    rig.playlist().entries = entries;
    if (c.bad >= 0) {
      QFile file(rig.Folder() + entries[static_cast<size_t>(c.bad)].filename);
      if (c.missing) {
        ASSERT_TRUE(file.remove());
      } else {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a song, only its name\n");
      }
    }
    rig.engine().Stop(rig.scheduler().mixer());
    EXPECT_TRUE(rig.scheduler().CueSong(0, true, rig.dialogs()));
    EXPECT_TRUE(rig.dialogs().Messages().empty());
    EXPECT_EQ(rig.scheduler().UnplayableSong(),
              c.bad < 0 ? QString() : rig.Folder() + entries[static_cast<size_t>(c.bad)].filename);
  }
}

// The live mix: the worker opens the song after next while the output plays on. The new current
// song's skip starts 15 ms after the hand-over; the song after next takes until the skip is
// long past to open. The skip is taken all the same.
TEST(MixFailure, ASkipRightAfterTheHandOverIsTakenWhileTheNextFileOpensSlowly) {
  QTemporaryDir dir;
  const ClickSong a = Song(120, 0);
  ClickSong b = Song(120, 1);
  b.beats = 90;
  WriteClickSong(dir.filePath("a.wav"), a);
  WriteClickSong(dir.filePath("b.wav"), b);
  WriteClickSong(dir.filePath("c.wav"), a);
  PlaylistEntry ea = MarkedEntry(a, "a.wav", 1, 40, kRate);
  PlaylistEntry eb = MarkedEntry(b, "b.wav", 2, 56, kRate);
  PlaylistEntry ec = MarkedEntry(a, "c.wav", 3, 40, kRate);
  // A hands over at its break end less 25 ms, when B stands 25 ms before its intro end.
  eb.shortened = 1;
  eb.skipstart = eb.introend - 0.025f + 0.015f;
  eb.skipend = eb.skipstart + 8.0f;
  for (PlaylistEntry* e : {&ea, &eb, &ec}) Grids(e);

  engine::Engine engine;
  engine.Start(engine::OutputChoice::kNone);
  const engine::Channel mixer = engine.CreateMixer(engine::MixerKind::kPlaying);
  Playlist playlist;
  playlist.entries = {ea, eb, ec};
  PlainMixHost host;
  MixScheduler scheduler(engine, playlist, host);
  scheduler.SetMixer(mixer);
  scheduler.SetAudioFolder(dir.path() + "/");
  ScriptedDialogs dialogs;
  ASSERT_TRUE(scheduler.CueSong(0, true, dialogs));
  std::promise<void> opened;
  std::shared_future<void> open = opened.get_future().share();
  scheduler.SetOpenHook([open](const QString& path) {
    if (path.endsWith("c.wav")) open.wait();
  });
  engine.Play(mixer, true);

  // Up to one second past the hand-over, while the third song is still being opened.
  std::vector<float> block(2 * 512);
  const int64_t until = Frame(ea.breakend - 0.025 + 1.0);
  for (int64_t done = 0; done < until; done += 512) engine.PullOutput(block.data(), 512);
  const MixView view = scheduler.View();
  ASSERT_EQ(view.current.entry.track, 2);
  const double at = engine::ToSeconds(engine.Position(view.current.stream), kRate).value;
  opened.set_value();
  scheduler.ReleaseSlots();  // waits for the worker
  // One second after the hand-over B stands a second past its skip end less 10 ms.
  EXPECT_NEAR(at, eb.skipend + 1.0 - 0.010, 0.02);
}

}  // namespace
}  // namespace tw::testing
