/*
 * Tests the preferences file and the settings catalogue together. Each fixture test gets its own
 * temporary root and freshly opened databases. Load builds a new catalogue from the song table and
 * passes it to LoadPreferences, so rows inserted first shape what the catalogue offers. Writers
 * come from OpenPreferencesFile: a group is selected, then keys are written, and Close reports
 * whether the file was written. Tests then compare the exact bytes on disk, reload the file, or
 * hand it to Python's configparser as an independent reader.
 */
#include "data/preferences.h"

#include <iterator>

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "data/databases.h"
#include "data/settings_catalogue.h"
#include "support/comma_locale.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using testing::TempRoot;

// Each test gets a fresh TempRoot and Databases; the ASSERT in SetUp stops the test when the
// databases cannot be opened.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ScriptedDialogs dialogs;
    ASSERT_TRUE(OpenDatabases(root_.Paths(), dialogs, dbs_));
  }
  // Builds the catalogue anew on every call, so rows added to the song table before the call
  // change the filter values it offers.
  Preferences Load() {
    Preferences p;
    LoadPreferences(root_.Paths(), BuildSettingsCatalogue(dbs_.song_database), p);
    return p;
  }
  // Writes the bytes exactly as given, with no byte-order mark and no line-ending change, so tests
  // control the form the loader sees.
  void WriteIni(const QByteArray& text) { root_.Write("assets/data/tunewright.ini", text); }

  TempRoot root_;
  Databases dbs_;
};

// The values a Preferences holds when no file sets them. Minimum_number_of_songs is a number (2),
// while Maximum_number_of_songs is the text "100". The five filter strings are joined so that one
// comparison covers them all.
void ExpectDefaults(const Preferences& p) {
  EXPECT_EQ(p.IDs, "");
  EXPECT_EQ(p.Path_audiofiles, "");
  EXPECT_EQ(p.Path_sleevesfiles, "");
  EXPECT_EQ(p.Minimum_number_of_songs, 2);
  EXPECT_EQ(p.Maximum_number_of_songs, "100");
  EXPECT_EQ(p.Minimum_playback_time, "2 minutes");
  EXPECT_EQ(p.Maximum_playback_time, "Infinite");
  EXPECT_EQ(p.Shorten_songs, "Random");
  EXPECT_EQ(p.Unique_songs_before_repeating, 100);
  EXPECT_EQ(p.BPM_of_first_song, "Random");
  EXPECT_EQ(p.BPM_order_of_songs, "Random");
  EXPECT_EQ(p.Maximum_BPM_distance, 2.0f);
  EXPECT_EQ(p.Pitch_reset, 1.0f);
  EXPECT_EQ(p.Filter_overlapped_beats, "Current song");
  EXPECT_EQ(p.Combine_beats, "Yes");
  EXPECT_EQ(p.Combine_basses, "No");
  EXPECT_EQ(p.Combine_vocals, "No");
  EXPECT_EQ(p.Combine_melodies, "No");
  EXPECT_EQ(p.Countries + p.Genres + p.Years + p.Record_labels + p.Artists, "");
}

TEST_F(PreferencesTest, NoFileGivesTheDefaultsAndKeepsThePosition) {
  // A song row gives the catalogue a country and a tempo to offer, yet with no file the filters
  // still load empty and the first tempo stays "Random".
  dbs_.song_database.Execute("INSERT INTO music (country, bpm) VALUES ('UK', 120)");
  Preferences p = Load();
  ExpectDefaults(p);
  p.Playlist_position = 7;
  // Loading again into the same object with no file leaves Playlist_position as the caller set it.
  LoadPreferences(root_.Paths(), BuildSettingsCatalogue(dbs_.song_database), p);
  EXPECT_EQ(p.Playlist_position, 7);
}

TEST_F(PreferencesTest, FirstWriteMakesTheHeaderThenTheGroup) {
  // With the data folder gone, the writer must create both the folder and the file. The bytes
  // start with a UTF-8 byte-order mark and the comment header, use CRLF throughout, and write each
  // key as "key = value".
  root_.Remove("assets/data");
  auto writer = OpenPreferencesFile(root_.Paths());
  ASSERT_TRUE(writer.has_value());
  writer->SelectGroup("Session");
  writer->WriteText("IDs", "1,2|3.50,7.25");
  writer->WriteInteger("Playlist position", -1);
  ASSERT_TRUE(writer->Close());
  EXPECT_EQ(root_.Read("assets/data/tunewright.ini"),
            "\xEF\xBB\xBF; Tunewright preferences\r\n; \r\n"
            "; Deleting this file will reset all preferences in Tunewright.\r\n"
            "; Manually modifying may cause errors!\r\n; \r\n"
            "[Session]\r\nIDs = 1,2|3.50,7.25\r\nPlaylist position = -1\r\n");
}

TEST_F(PreferencesTest, KeysAreRewrittenInPlaceAndNewOnesJoinTheirGroup) {
  // Existing keys are replaced where they stand. A new key joins the end of its group, so
  // Pitch_reset lands before the blank line. The hand comment survives, LF becomes CRLF and a
  // byte-order mark is added.
  WriteIni(
      "; hand note\n[Speed]\nMaximum_BPM_distance = 3.5\n\n[Session]\nIDs = 1\n"
      "[Directories Windows]\nPath_audiofiles = /music/\n");
  auto writer = OpenPreferencesFile(root_.Paths());
  ASSERT_TRUE(writer.has_value());
  writer->SelectGroup("Speed");
  writer->WriteText("Pitch_reset", "0.5");
  writer->SelectGroup("Session");
  writer->WriteText("IDs", "4,5|1.00,2.00");
  // "Repeating" is not yet in the file, so the whole group is appended after the last one.
  writer->SelectGroup("Repeating");
  writer->WriteInteger("Unique_songs_before_repeating", 20);
  ASSERT_TRUE(writer->Close());
  EXPECT_EQ(root_.Read("assets/data/tunewright.ini"),
            "\xEF\xBB\xBF; hand note\r\n[Speed]\r\nMaximum_BPM_distance = 3.5\r\n"
            "Pitch_reset = 0.5\r\n\r\n[Session]\r\nIDs = 4,5|1.00,2.00\r\n"
            "[Directories Windows]\r\nPath_audiofiles = /music/\r\n"
            "[Repeating]\r\nUnique_songs_before_repeating = 20\r\n");
  const Preferences p = Load();
  EXPECT_EQ(p.Maximum_BPM_distance, 3.5f);
  EXPECT_EQ(p.Pitch_reset, 0.5f);
  EXPECT_EQ(p.Unique_songs_before_repeating, 20);
  EXPECT_EQ(p.IDs, "4,5|1.00,2.00");
  EXPECT_EQ(p.Path_audiofiles, "/music/");
}

TEST_F(PreferencesTest, HandEditedFilesLoadWithoutHarm) {
  // Three byte forms of the same settings must load alike. Blanks around keys and values are
  // trimmed ("  33 " gives "33"), values off the catalogue's lists such as "Maybe" are kept as
  // text, and the cut-off "[Spe" line is ignored.
  const QByteArray files[] = {
      // No byte-order mark, LF only, odd blanks, values off the offered lists.
      "[Playlist length]\nMinimum_number_of_songs=7\nMaximum_number_of_songs =  33 \n"
      "[Speed]\n  Maximum_BPM_distance   =   4.5\n[Transitions]\nCombine_beats = Maybe\n",
      // CR only, with a byte-order mark.
      "\xEF\xBB\xBF[Playlist length]\rMinimum_number_of_songs = 7\rMaximum_number_of_songs = 33"
      "\r[Speed]\rMaximum_BPM_distance = 4.5\r[Transitions]\rCombine_beats = Maybe\r",
      // Cut off in the middle of the last line.
      "[Playlist length]\r\nMinimum_number_of_songs = 7\r\nMaximum_number_of_songs = 33\r\n"
      "[Transitions]\r\nCombine_beats = Maybe\r\n[Speed]\r\nMaximum_BPM_distance = 4.5\r\n[Spe",
  };
  for (const QByteArray& text : files) {
    WriteIni(text);
    const Preferences p = Load();
    EXPECT_EQ(p.Minimum_number_of_songs, 7);
    EXPECT_EQ(p.Maximum_number_of_songs, "33");
    EXPECT_EQ(p.Maximum_BPM_distance, 4.5f);
    EXPECT_EQ(p.Combine_beats, "Maybe");
    // No variant sets Shorten_songs, so its default stays.
    EXPECT_EQ(p.Shorten_songs, "Random");
  }
  // "lots" and "," are not numbers, so both keys keep their defaults; the binary line and the line
  // without a key are skipped without disturbing the rest.
  WriteIni(
      "[Playlist length]\r\nMinimum_number_of_songs = lots\r\n[Speed]\r\n"
      "Pitch_reset = ,\r\n\x01\x02\xff\xfe garbage\r\n= no key\r\n");
  const Preferences p = Load();
  EXPECT_EQ(p.Minimum_number_of_songs, 2);
  EXPECT_EQ(p.Pitch_reset, 1.0f);
  // Numbers to Qt, but no tempo distances: the defaults.
  WriteIni("[Speed]\nMaximum_BPM_distance = inf\nPitch_reset = nan\n");
  EXPECT_EQ(Load().Maximum_BPM_distance, 2.0f);
  EXPECT_EQ(Load().Pitch_reset, 1.0f);
}

// Under a comma-decimal locale, "2.5" and "0.5" still read as written. The IDs text, with its "."
// decimals and letters, is written and reread unchanged, and the untouched key survives the
// rewrite.
TEST_F(PreferencesTest, CommaDecimalLocaleReadsAndWritesTheSameFile) {
  testing::CommaDecimalLocale locale;
  if (!locale.active()) GTEST_SKIP() << testing::kNoCommaLocale;
  WriteIni("[Speed]\r\nMaximum_BPM_distance = 2.5\r\nPitch_reset = 0.5\r\n");
  const Preferences p = Load();
  EXPECT_EQ(p.Maximum_BPM_distance, 2.5f);
  EXPECT_EQ(p.Pitch_reset, 0.5f);
  auto writer = OpenPreferencesFile(root_.Paths());
  ASSERT_TRUE(writer.has_value());
  writer->SelectGroup(kSessionGroup);
  writer->WriteText(kIdsKey, "4R,5|61.25,300.50S");
  ASSERT_TRUE(writer->Close());
  const Preferences reread = Load();
  EXPECT_EQ(reread.IDs, "4R,5|61.25,300.50S");
  EXPECT_EQ(reread.Maximum_BPM_distance, 2.5f);
}

TEST_F(PreferencesTest, UnreadableFileGivesDefaultsAndRefusesWriting) {
  // Creating a file inside makes tunewright.ini a folder: loading falls back to the defaults and
  // no writer is returned.
  root_.Write("assets/data/tunewright.ini/blocker", "x");  // a folder where the file should be
  ExpectDefaults(Load());
  EXPECT_FALSE(OpenPreferencesFile(root_.Paths()).has_value());
}

// Only Genres is stored; the absent filter keys load as empty even though the inserted row gives
// the catalogue a country and an artist to offer.
TEST_F(PreferencesTest, MissingFilterKeysFilterNothing) {
  dbs_.song_database.Execute("INSERT INTO music (country, artist) VALUES ('UK', 'A')");
  WriteIni("[Filter]\r\nGenres = house|techno\r\n");
  const Preferences p = Load();
  EXPECT_EQ(p.Genres, "house|techno");
  EXPECT_EQ(p.Countries, "");
  EXPECT_EQ(p.Artists, "");
}

// Python's configparser must read the written file: utf-8-sig skips the byte-order mark,
// interpolation is off so values are taken literally, a key with a space must resolve, and the en
// dash checks UTF-8. The test is skipped without python3.
TEST_F(PreferencesTest, WrittenFileIsReadByAnIndependentIniReader) {
  const QString python = QStandardPaths::findExecutable("python3");
  if (python.isEmpty()) GTEST_SKIP() << "python3 not installed";
  auto writer = OpenPreferencesFile(root_.Paths());
  ASSERT_TRUE(writer.has_value());
  writer->SelectGroup("Directories Windows");
  writer->WriteText("Path_audiofiles", "/home/dj/Mixes – 2026/");
  writer->SelectGroup("Filter");
  writer->WriteText("Countries", "uk|usa");
  writer->SelectGroup("Session");
  writer->WriteInteger("Playlist position", 7);
  ASSERT_TRUE(writer->Close());
  QProcess reader;
  reader.start(python, {"-c",
                        "import configparser,sys\n"
                        "c=configparser.ConfigParser(interpolation=None)\n"
                        "c.read(sys.argv[1], encoding='utf-8-sig')\n"
                        "print(c['Directories Windows']['Path_audiofiles'])\n"
                        "print(c['Filter']['Countries'])\n"
                        "print(c['Session']['Playlist position'])\n",
                        root_.Paths().PreferencesFile()});
  // Fails the test if the reader has not finished within 20 seconds.
  ASSERT_TRUE(reader.waitForFinished(20000));
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()),
            "/home/dj/Mixes – 2026/\nuk|usa\n7\n");
}

// Duration texts become seconds ("2 minutes" is 120, "1 hour" is 3600). "Infinite" is 360000 s as
// a maximum and 100 songs as a count, and a text not starting with digits counts 0. Counts are
// capped at 999 and durations at 360000 s, even for digit strings too long for an integer.
TEST(PreferenceValues, CountsAndDurations) {
  EXPECT_EQ(MinimumDurationSeconds("2 minutes"), 120);
  EXPECT_EQ(MinimumDurationSeconds("1 hour"), 3600);
  EXPECT_EQ(MinimumDurationSeconds("10 hours"), 36000);
  EXPECT_EQ(MaximumDurationSeconds("Infinite"), 360000);
  EXPECT_EQ(MaximumDurationSeconds("30 minutes"), 1800);
  EXPECT_EQ(SongCountLimit("Infinite"), 100);
  EXPECT_EQ(SongCountLimit("250"), 250);
  EXPECT_EQ(SongCountLimit("x12"), 0);
  EXPECT_EQ(MinimumDurationSeconds("2 HOURS"), 120);  // "hour" is case-sensitive
  // Hand-edited limits far beyond the window's choices keep the generator's attempts short.
  EXPECT_EQ(SongCountLimit("999"), 999);
  EXPECT_EQ(SongCountLimit("99999999"), 999);
  EXPECT_EQ(SongCountLimit("99999999999999999999999"), 999);
  EXPECT_EQ(MinimumDurationSeconds("1000000 hours"), 360000);
  EXPECT_EQ(MaximumDurationSeconds("1000000 hours"), 360000);
  EXPECT_EQ(MaximumDurationSeconds("99999999999999999999 minutes"), 360000);
}

// Two rows feed the 22 entries, checked in order. A caption appears only on the first entry of its
// section and differs from the stored group ("Directories" against "Directories Windows"). Each
// key is the name with "_" for spaces. The 120.7 tempo is offered as "120 BPM", not 121, year 0 is
// a value, and each many-of default is its first value.
TEST(SettingsCatalogueTest, EveryEntryAgainstASmallSongTable) {
  TempRoot root;
  testing::ScriptedDialogs dialogs;
  Databases dbs;
  ASSERT_TRUE(OpenDatabases(root.Paths(), dialogs, dbs));
  dbs.song_database.Execute(
      "INSERT INTO music (bpm, genre, country, year, label, artist) "
      "VALUES (120.7, 'House,Techno', 'UK', 1999, 'Warp', 'Orbital')");
  dbs.song_database.Execute(
      "INSERT INTO music (bpm, genre, country, year, label, artist) "
      "VALUES (118, 'Techno', 'Italy', 0, 'R&S', 'Aphex Twin')");
  const SettingsCatalogue c = BuildSettingsCatalogue(dbs.song_database);

  const QString counts =
      "2,5,10,15,20,25,30,35,40,45,50,55,60,65,70,75,80,85,90,95,100,150,200,250,300,350,400,"
      "450,500,600,700,800,900,999";
  const QString durations =
      "2 minutes,10 minutes,15 minutes,30 minutes,1 hour,2 hours,3 hours,4 hours,5 hours,"
      "6 hours,7 hours,8 hours,9 hours,10 hours";
  const QString filter_caption =
      "Filter - You may select multiple items (hold Ctrl-key and click left mouse button)";
  using K = SettingKind;
  const struct {
    QString group;  // as the catalogue holds it
    QString name;
    K kind;
    QString values;
    QString default_value;
    QString stored_group;
    QString key;
  } expected[] = {
      {"Directories", "Path audiofiles", K::kFolder, "", "", "Directories Windows",
       "Path_audiofiles"},
      {"", "Path sleevesfiles", K::kFolder, "", "", "Directories Windows", "Path_sleevesfiles"},
      {"Playlist length", "Minimum number of songs", K::kOneOf, counts, "2", "Playlist length",
       "Minimum_number_of_songs"},
      {"", "Maximum number of songs", K::kOneOf, counts, "100", "Playlist length",
       "Maximum_number_of_songs"},
      // A minimum of "Infinite" could never be met: only the maximum offers it.
      {"", "Minimum playback time", K::kOneOf, durations, "2 minutes", "Playlist length",
       "Minimum_playback_time"},
      {"", "Maximum playback time", K::kOneOf, durations + ",Infinite", "Infinite",
       "Playlist length", "Maximum_playback_time"},
      {"Song length", "Shorten songs", K::kOneOf, "Random,Always,Never", "Random", "Song length",
       "Shorten_songs"},
      {"Repeating", "Unique songs before repeating", K::kOneOf,
       "2,5,10,15,20,25,30,35,40,45,50,55,60,65,70,75,80,85,90,95,100", "100", "Repeating",
       "Unique_songs_before_repeating"},
      {"Speed", "BPM of first song", K::kOneOf, "Random,118 BPM,120 BPM", "Random", "Speed",
       "BPM_of_first_song"},
      {"", "BPM order of songs", K::kOneOf, "Random,Ascending,Descending", "Random", "Speed",
       "BPM_order_of_songs"},
      {"", "Maximum BPM distance", K::kOneOf,
       "0.5,1.0,1.5,2.0,2.5,3.0,3.5,4.0,4.5,5.0,5.5,6.0,6.5,7.0,7.5,8.0,8.5,9.0,9.5", "2.0",
       "Speed", "Maximum_BPM_distance"},
      {"", "Pitch reset", K::kOneOf, "0.5,0.6,0.7,0.8,0.9,1.0", "1.0", "Speed", "Pitch_reset"},
      {"Transitions", "Filter overlapped beats", K::kOneOf,
       "Current song,Next song,Both songs,None", "Current song", "Transitions",
       "Filter_overlapped_beats"},
      {"", "Combine beats", K::kOneOf, "Yes,No", "Yes", "Transitions", "Combine_beats"},
      {"", "Combine basses", K::kOneOf, "Yes,No", "No", "Transitions", "Combine_basses"},
      {"", "Combine vocals", K::kOneOf, "Yes,No", "No", "Transitions", "Combine_vocals"},
      {"", "Combine melodies", K::kOneOf, "Yes,No", "No", "Transitions", "Combine_melodies"},
      // The filters offer the table's values in lower case, SQLite's order of the raw values;
      // genres are split at "," and each kept once.
      {filter_caption, "Countries", K::kManyOf, "italy,uk", "italy", "Filter", "Countries"},
      {"", "Genres", K::kManyOf, "house,techno", "house", "Filter", "Genres"},
      {"", "Years", K::kManyOf, "0,1999", "0", "Filter", "Years"},
      {"", "Record labels", K::kManyOf, "r&s,warp", "r&s", "Filter", "Record_labels"},
      {"", "Artists", K::kManyOf, "aphex twin,orbital", "aphex twin", "Filter", "Artists"},
  };
  // The sizes are checked first so expected[i] stays in bounds in the loop.
  ASSERT_EQ(c.size(), std::size(expected));
  for (size_t i = 0; i < c.size(); ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.name.toStdString());
    EXPECT_EQ(c[i].group, e.group);
    EXPECT_EQ(c[i].name, e.name);
    EXPECT_EQ(c[i].kind, e.kind);
    EXPECT_EQ(c[i].values, e.values);
    EXPECT_EQ(c[i].default_value, e.default_value);
    // SettingGroup takes the whole catalogue and an index, since an entry with an empty caption
    // still has to yield its section's stored group.
    EXPECT_EQ(SettingGroup(c, i), e.stored_group);
    EXPECT_EQ(SettingKey(c[i]), e.key);
    EXPECT_FALSE(c[i].help.isEmpty());
    EXPECT_EQ(SettingDefault(c, e.name), e.default_value);
  }
  // Looking up a display name the catalogue lacks gives an empty default.
  EXPECT_EQ(SettingDefault(c, "No such entry"), "");
  // Entry 11 is Pitch reset; its help must keep two U+200B characters directly before "without".
  EXPECT_TRUE(c[11].help.contains(QString(2, QChar(0x200B)) + "without"));
}

// An empty song table still gives all 22 entries. The first-tempo choice offers only "Random", and
// the five filters at indices 17 to 21 have neither values nor a default.
TEST(SettingsCatalogueTest, AnEmptySongTableOffersNoFilterValues) {
  TempRoot root;
  testing::ScriptedDialogs dialogs;
  Databases dbs;
  ASSERT_TRUE(OpenDatabases(root.Paths(), dialogs, dbs));
  const SettingsCatalogue c = BuildSettingsCatalogue(dbs.song_database);
  ASSERT_EQ(c.size(), 22u);
  EXPECT_EQ(c[8].values, "Random");
  for (size_t i = 17; i < 22; ++i) {
    EXPECT_EQ(c[i].values, "") << c[i].name.toStdString();
    EXPECT_EQ(c[i].default_value, "") << c[i].name.toStdString();
  }
}

}  // namespace
}  // namespace tw
