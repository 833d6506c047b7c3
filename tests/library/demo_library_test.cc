/*
 * Tests the demo library in two parts: the demo songs' hand-set markers, checked against
 * beat-length rules and the rendered audio, and CreateDemoLibrary, which writes the song files,
 * their song and catalogue rows, a sleeve and the music-folder preference. The library tests each
 * open fresh databases in a TempRoot and shorten songs through body_phrases and skip_phrases so
 * that rendering stays quick. Failures are forced with a folder under the song's ".partial" name
 * or with an aborting trigger. The kill test runs creation in a child that is killed at inotify
 * events in the music folder, then compares the result with a reference library.
 */
#include "library/core/demo_library.h"

#include <cmath>

#include <sys/inotify.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "data/databases.h"
#include "data/ini_file.h"
#include "data/marker_text.h"
#include "engine/decoder.h"
#include "library/core/demo_song.h"
#include "support/kill_points.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

// Section length in seconds with its loop played `repeat` extra times; a loop counts only when
// both bounds are positive. Example: start 10, end 20 and loop 12 to 14 repeated 3 times give 10 +
// 3 * 2 = 16 s.
float Section(float start, float end, float loop_start, float loop_end, int64_t repeat) {
  float length = end - start;
  if (loop_start > 0 && loop_end > 0) length += repeat * (loop_end - loop_start);
  return length;
}

TEST(DemoSongs, EverySongIsMarkedOnTheBeat) {
  const std::vector<demo::DemoSong> songs = demo::DemoSongs();
  ASSERT_GE(songs.size(), 12u);
  // Songs per format, indexed by the format's integer value; the check after the loop needs all
  // three slots used.
  int formats[3] = {0, 0, 0};
  int loops = 0, skips = 0, prestarts = 0, mutes = 0, fades = 0;
  for (const demo::DemoSong& song : songs) {
    SCOPED_TRACE(song.title.toStdString());
    ++formats[static_cast<int>(song.format)];
    const SongRecord r = demo::DemoRecord(song, "x", "y");
    // Beat length in seconds: at 120 BPM it is 0.5 s, so a 32-beat section spans 16 s.
    const float beat = static_cast<float>(60.0 / song.bpm);
    EXPECT_GE(song.bpm, 118);
    EXPECT_LE(song.bpm, 130);
    // The songs keep their full body_phrases here, so this is the shipped length.
    const double minutes = demo::LayoutOf(song).total_seconds / 60;
    EXPECT_GE(minutes, 3.0);
    EXPECT_LE(minutes, 5.0);
    // Both sections span 32 beats, loops included.
    EXPECT_NEAR(
        Section(r.introstart, r.introend, r.introloopstart, r.introloopend, r.introlooprepeat) /
            beat,
        32.0, 1e-3);
    EXPECT_NEAR(
        Section(r.breakstart, r.breakend, r.breakloopstart, r.breakloopend, r.breaklooprepeat) /
            beat,
        32.0, 1e-3);
    EXPECT_GT(r.introstart, 0);
    // A prestart may not reach before the start of the file.
    EXPECT_GE(r.introstart - r.introprefix, 0);
    EXPECT_LT(r.introend, r.breakstart);
    if (r.introloopstart > 0) {
      EXPECT_GT(r.introloopstart, r.introstart);
      EXPECT_LT(r.introloopend, r.introend);
      ++loops;
    }
    if (r.breakloopstart > 0) {
      EXPECT_GT(r.breakloopstart, r.breakstart);
      EXPECT_LT(r.breakloopend, r.breakend);
      ++loops;
    }
    // A skip must lie wholly between the intro's end and the break's start.
    if (r.skipstart > 0) {
      EXPECT_GT(r.skipstart, r.introend);
      EXPECT_LT(r.skipend, r.breakstart);
      ++skips;
    }
    // These tallies run across the whole library; each feature must appear in at least one song.
    prestarts += r.introprefix > 0;
    mutes += r.breakmute > 0;
    fades += r.introfade + r.breakfade;
    // The play-on after the break may not run past the end of the song.
    EXPECT_LE(r.breakend + r.breakcontinue, demo::LayoutOf(song).total_seconds);
    const std::vector<float> intro_beats = ParseBeatList(r.introbeatlist);
    // The first listed intro beat is one beat after introstart, not at it, so beat k is expected
    // at introstart + (k + 1) beats.
    for (size_t k = 0; k < intro_beats.size(); ++k) {
      EXPECT_GT(intro_beats[k], r.introstart);
      EXPECT_LT(intro_beats[k], r.introend);
      // Written as finely as the markers: a tenth of a millisecond at most off the beat.
      EXPECT_NEAR(intro_beats[k], r.introstart + (k + 1) * beat, 1.5e-4);
    }
    // Break beats are only checked for lying inside the break, not against the grid.
    for (float b : ParseBeatList(r.breakbeatlist)) {
      EXPECT_GT(b, r.breakstart);
      EXPECT_LT(b, r.breakend);
    }
  }
  EXPECT_TRUE(formats[0] && formats[1] && formats[2]);
  EXPECT_GT(loops, 0);
  EXPECT_GT(skips, 0);
  EXPECT_GT(prestarts, 0);
  EXPECT_GT(mutes, 0);
  EXPECT_GT(fades, 0);
}

TEST(DemoSongs, KicksLandOnTheMarkedBeats) {
  demo::DemoSong song = demo::DemoSongs()[6];
  // One body phrase keeps the render short; the marked beats are all checked within the intro and
  // break.
  song.body_phrases = 1;
  const std::vector<float> audio = demo::RenderDemoSong(song);
  const SongRecord r = demo::DemoRecord(song, "x", "y");
  const double beat = 60.0 / song.bpm;
  // Energy in the 10 ms after each marked beat is far above the 10 ms before it.
  auto energy = [&](double from, double seconds) {
    double sum = 0;
    const int64_t a = std::llround(from * 44100), n = std::llround(seconds * 44100);
    for (int64_t f = a; f < a + n; ++f) sum += audio[f * 2] * audio[f * 2];
    return sum;
  };
  // Checks the first and sixth intro beats and the first and eighteenth break beats.
  for (double t : {double(r.introstart), r.introstart + 5 * beat, double(r.breakstart),
                   r.breakstart + 17 * beat}) {
    EXPECT_GT(energy(t, 0.01), 4 * energy(t - 0.01, 0.01)) << t;
  }
}

TEST(DemoLibrary, MakesFilesRecordsAndPreferences) {
  testing::TempRoot root;
  testing::ScriptedDialogs dialogs;
  Databases dbs;
  ASSERT_TRUE(OpenDatabases(root.Paths(), dialogs, dbs));
  std::vector<demo::DemoSong> songs = {demo::DemoSongs()[0], demo::DemoSongs()[1]};
  // Zero body phrases shorten both files; the second song also drops its skip phrases.
  for (auto& s : songs) s.body_phrases = 0;
  songs[1].skip_phrases = 0;
  QString error;
  // CreateDemoLibrary returns the number of songs it added.
  ASSERT_EQ(CreateDemoLibrary(root.Paths(), dbs, songs, &error), 2) << error.toStdString();
  EXPECT_EQ(dbs.song_database.LookupInteger("SELECT COUNT(id) FROM music"), 2);
  // Each song gets one music row and one catalogue row marked added.
  EXPECT_EQ(dbs.file_catalogue.LookupInteger("SELECT COUNT(id) FROM files WHERE added='Yes'"), 2);
  for (const QString& file : {QString("Harbour Lights - Low Tide.mp3"),
                              QString("Kestrel & Vane - Paper Satellites.ogg")}) {
    const QString path = root.File("music/" + file);
    std::string message;
    auto decoder = engine::OpenDecoder(path.toStdString(), &message);
    ASSERT_TRUE(decoder) << message;
    EXPECT_EQ(decoder->Format().sample_rate, 44100);
    EXPECT_EQ(decoder->Format().channels, 2);
    // The MP3 belongs to songs[0] and the Ogg file to songs[1].
    const int index = file.endsWith(".mp3") ? 0 : 1;
    EXPECT_NEAR(decoder->LengthFrames() / 44100.0, demo::LayoutOf(songs[index]).total_seconds,
                0.05);
  }
  // The first song's sleeve image must be written, with more than 1000 bytes.
  EXPECT_TRUE(QFileInfo(root.File("sleeves/Harbour Lights - Low Tide.png")).size() > 1000);
  IniFile ini;
  ASSERT_TRUE(ini.Load(root.Paths().PreferencesFile()));
  EXPECT_EQ(ini.Value("Directories Windows", "Path_audiofiles", ""),
            QDir::toNativeSeparators(root.File("music/")));
  // Only whole files are left behind.
  EXPECT_EQ(QDir(root.File("music")).entryList(QDir::Files).size(), 2);
  // A second run adds nothing twice.
  EXPECT_EQ(CreateDemoLibrary(root.Paths(), dbs, songs, &error), 0);
  // The song database still holds only the first run's two rows.
  EXPECT_EQ(dbs.song_database.LookupInteger("SELECT COUNT(id) FROM music"), 2);
}

TEST(DemoLibrary, ASongThatCannotBeWrittenLeavesNoFileUnderItsName) {
  testing::TempRoot root;
  testing::ScriptedDialogs dialogs;
  Databases dbs;
  ASSERT_TRUE(OpenDatabases(root.Paths(), dialogs, dbs));
  std::vector<demo::DemoSong> songs = {demo::DemoSongs()[0]};
  songs[0].body_phrases = 0;
  // A folder where the song is written first makes its writing fail.
  ASSERT_TRUE(QDir().mkpath(root.File("music/Harbour Lights - Low Tide.mp3.partial")));
  QString error;
  // A write failure gives -1 and a message; neither the final file nor a database row may appear.
  EXPECT_EQ(CreateDemoLibrary(root.Paths(), dbs, songs, &error), -1);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(root.File("music/Harbour Lights - Low Tide.mp3")));
  EXPECT_EQ(dbs.song_database.LookupInteger("SELECT COUNT(id) FROM music"), 0);
}

// Four short songs, one of each format and a second MP3.
std::vector<demo::DemoSong> ShortSongs() {
  // These four songs also drop their body and skip phrases, which keeps each render short.
  std::vector<demo::DemoSong> songs = {demo::DemoSongs()[0], demo::DemoSongs()[1],
                                       demo::DemoSongs()[2], demo::DemoSongs()[3]};
  for (auto& s : songs) {
    s.body_phrases = 0;
    s.skip_phrases = 0;
  }
  return songs;
}

// A song database that takes no new song (refused by a trigger here: root writes read-only
// files anyway): the demo says why and fails, instead of a demo of no songs that succeeded.
TEST(DemoLibrary, ADatabaseThatTakesNoSongFailsWithItsReason) {
  testing::TempRoot root;
  testing::ScriptedDialogs dialogs;
  Databases dbs;
  ASSERT_TRUE(OpenDatabases(root.Paths(), dialogs, dbs));
  // The trigger aborts every insert into music, so the demo's first song insert fails.
  ASSERT_TRUE(dbs.song_database.Execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON music BEGIN SELECT RAISE(ABORT, 'no'); END"));
  QString error;
  EXPECT_EQ(CreateDemoLibrary(root.Paths(), dbs, {ShortSongs()[0]}, &error), -1);
  EXPECT_TRUE(error.startsWith("Cannot add Harbour Lights - Low Tide.mp3 to the song database: "))
      << error.toStdString();
}

// Filters for the kill points: an event on a name ending ".partial", or on any final song name.
bool IsPartial(const QString& name) { return name.endsWith(".partial"); }
bool IsSong(const QString& name) { return !IsPartial(name); }

// A run killed while it makes the songs leaves each one whole or absent (a partial file only
// under its partial name), and the next run completes the library with the same songs as a
// run that was never killed. Each killed run goes on from the songs the ones before made.
TEST(DemoLibrary, AKilledRunLeavesWholeSongsAndTheNextRunFinishes) {
  const std::vector<demo::DemoSong> songs = ShortSongs();
  testing::ScriptedDialogs dialogs;
  QString error;
  testing::TempRoot reference;
  {
    Databases dbs;
    ASSERT_TRUE(OpenDatabases(reference.Paths(), dialogs, dbs));
    // The reference run is never killed, and its files are the byte-for-byte standard for every
    // later comparison.
    ASSERT_EQ(CreateDemoLibrary(reference.Paths(), dbs, songs, &error), 4) << error.toStdString();
  }
  // A file that cannot be read becomes "(missing)", so it never equals a reference file's audio.
  auto read = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  };

  testing::TempRoot root;
  const QString music = root.File("music");
  QDir().mkpath(music);
  // The kills come in order: at the first partial file created, then at the first song renamed
  // into place, and then at a further rename. The root persists between runs, so each run starts
  // from what the earlier ones left.
  for (const testing::KillPoint& k :
       {testing::KillPoint{"first song begun", IN_CREATE, IsPartial, 1},
        testing::KillPoint{"a song made", IN_MOVED_TO, IsSong, 1},
        testing::KillPoint{"another song made", IN_MOVED_TO, IsSong, 1}}) {
    SCOPED_TRACE(k.name);
    EXPECT_TRUE(testing::RunInChildAndKill(
        [&] {
          Databases dbs;
          QString ignored;
          if (OpenDatabases(root.Paths(), dialogs, dbs)) {
            CreateDemoLibrary(root.Paths(), dbs, songs, &ignored);
          }
        },
        music, k));
    // After each kill, every file under a final name must match the reference byte for byte;
    // partial leftovers are ignored.
    for (const QString& name : QDir(music).entryList(QDir::Files)) {
      if (!IsPartial(name)) {
        EXPECT_EQ(read(music + "/" + name), read(reference.File("music/" + name)))
            << name.toStdString();
      }
    }
  }
  Databases dbs;
  ASSERT_TRUE(OpenDatabases(root.Paths(), dialogs, dbs));
  // The finishing run must report all four songs, the same count as the reference run.
  ASSERT_EQ(CreateDemoLibrary(root.Paths(), dbs, songs, &error), 4) << error.toStdString();
  // Killed runs must not leave the song database damaged.
  EXPECT_EQ(dbs.song_database.LookupText("PRAGMA integrity_check"), "ok");
  // Every reference song must now exist in the killed root with the same bytes.
  for (const QString& name : QDir(reference.File("music")).entryList(QDir::Files)) {
    EXPECT_EQ(read(music + "/" + name), read(reference.File("music/" + name)))
        << name.toStdString();
  }
}

}  // namespace
}  // namespace tw
