// Loading a record into the editor and saving it: the statements that reach the database, the
// marker texts kept byte for byte through an unchanged round trip, the files row of a new song.
#include "editor/core/record_saving.h"

#include <gtest/gtest.h>

#include "data/databases.h"
#include "data/schema.h"
#include "data/song_statements.h"
#include "editor/core/editor_song.h"
#include "support/print_qstring.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw::editor {
namespace {

class RecordSavingTest : public ::testing::Test {
 protected:
  // Both folders end in "/", since full paths are built by plain concatenation with stored names.
  void SetUp() override {
    ASSERT_TRUE(OpenDatabases(root_.Paths(), dialogs_, dbs_));
    folders_.music_folder = root_.File("music/");
    folders_.sleeves_folder = root_.File("sleeves/");
  }

  // Intro 10-25 with a loop, break 200-215 with a loop, skip 100-150, offsets, one beat each
  // in the form the editor writes back; stored under `filename`.
  static SongRecord BaseRecord(const QString& filename) {
    SongRecord r;
    r.artist = "Artist";
    r.title = "Title";
    r.bpm = 128;
    r.filename = filename;
    r.introstart = 10, r.introend = 25, r.introloopstart = 12, r.introloopend = 14;
    r.breakstart = 200, r.breakend = 215, r.breakloopstart = 202, r.breakloopend = 204;
    r.introlooprepeat = r.breaklooprepeat = 1;
    r.skipstart = 100, r.skipend = 150;
    r.introprefix = 1, r.breakmute = 0.5f, r.breakcontinue = 1;
    // Beat lists here use dots and carriage returns, the in-memory form Load produces.
    r.introbeatlist = "00.11.000\r";
    r.breakbeatlist = "03.21.000\r";
    r.introfade = r.breakbass = 1;
    return r;
  }

  // The new row's id is taken as the largest id in `music`, returned as text.
  QString Insert(const SongRecord& r) {
    EXPECT_TRUE(dbs_.song_database.Execute(SongInsertStatement(r)));
    return dbs_.song_database.LookupText("SELECT MAX(id) FROM music");
  }

  // Every column of the row as stored text.
  QStringList RowTexts(const QString& id) {
    // The id is compared as quoted text.
    QueryResult row = dbs_.song_database.Query("SELECT * FROM music WHERE id='" + id + "'");
    EXPECT_TRUE(row.NextRow());
    QStringList texts;
    for (int i = 0; i < row.ColumnCount(); ++i) texts << row.ColumnText(i);
    return texts;
  }
  QString Column(const QString& id, const char* column) {
    return dbs_.song_database.LookupText(QString("SELECT ") + column + " FROM music WHERE id='" +
                                         id + "'");
  }

  // The editor is handed the full path, while the row stores the name relative to the music
  // folder.
  EditorSong Load(const QString& filename) {
    return LoadEditorSong(dbs_.song_database, folders_.music_folder + filename,
                          folders_.music_folder, folders_.sleeves_folder);
  }
  // Saving writes the row to the song database and may update the file catalogue and show dialogs.
  SaveResult Save(EditorSong& song, SaveMode mode) {
    return SaveRecord(song, mode, folders_, dbs_.song_database, dbs_.file_catalogue, dialogs_);
  }

  testing::TempRoot root_;
  testing::ScriptedDialogs dialogs_;
  Databases dbs_;
  SaveFolders folders_;
};

// Each case stores one marker as raw text, loads the record and saves it unchanged. The stored
// text must come back as in `saved`, and every other column must come back as it was.
TEST_F(RecordSavingTest, UnchangedMarkersKeepTheirStoredTextsByteForByte) {
  struct Case {
    const char* column;
    const char* stored;
    const char* saved;  // what an unchanged save writes
  };
  const Case cases[] = {
      // Written anew, each of these would move: 83.4499 reads as 83.449898 ("01:23.4498").
      {"skipstart", "01:23.4499", "01:23.4499"},
      {"introstart", "00:09.4499", "00:09.4499"},
      {"introloopstart", "00:12.3333", "00:12.3333"},
      {"introloopend", "00:13.9999", "00:13.9999"},
      {"breakloopend", "03:24.4999", "03:24.4999"},
      // Other forms the reading rule accepts stay as they are.
      {"breakstart", "03.20.0000", "03.20.0000"},
      {"breakend", "215", "215"},
      {"breakloopstart", " 03:22.0000 ", " 03:22.0000 "},
      {"skipend", "02:08", "02:08"},
      {"breakend", "100:00.0000", "100:00.0000"},
      {"breakmute", "00:00.0010", "00:00.0010"},
      // Raised to 0.015 s by validation, which is written as it always was.
      {"introprefix", "00:00.0149", "00:00.0149"},
      {"breakcontinue", "00:00.0100", "00:00.0149"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " '" + c.stored + "'");
    // Each case gets its own filename so Load finds this case's row among the earlier ones.
    const QString filename = QString("song %1.wav").arg(++n);
    const QString id = Insert(BaseRecord(filename));
    ASSERT_TRUE(dbs_.song_database.Execute(QString("UPDATE music SET ") + c.column + "='" +
                                           c.stored + "' WHERE id='" + id + "'"));
    QStringList before = RowTexts(id);

    EditorSong song = Load(filename);
    ASSERT_TRUE(song.from_database);
    EXPECT_EQ(song.record.id, id);
    ASSERT_EQ(Save(song, SaveMode::kUpdate), SaveResult::kUpdated);
    EXPECT_TRUE(dialogs_.shown().empty());

    QStringList after = RowTexts(id);
    EXPECT_EQ(Column(id, c.column), c.saved);
    // Everything else is as it was, the re-derived tempo aside.
    const int bpm = 3;
    before.removeAt(bpm);
    after.removeAt(bpm);
    // The one expected change, stored → saved, is applied to the old texts before they are
    // compared.
    before.replaceInStrings(c.stored, c.saved);
    EXPECT_EQ(after, before);
  }
}

// Changed markers are rewritten as mm:ss with four decimals: 214.125 is 3 × 60 + 34.125, giving
// "03:34.1250". An unchanged marker keeps the text the insert gave it.
TEST_F(RecordSavingTest, ChangedMarkersAreWrittenByMarkerText) {
  const QString id = Insert(BaseRecord("a.wav"));
  ASSERT_TRUE(
      dbs_.song_database.Execute("UPDATE music SET introend='00:25.4499', "
                                 "skipstart='01:23.4499' WHERE id='" +
                                 id + "'"));
  EditorSong song = Load("a.wav");
  song.record.introend = 25.5f;
  song.record.skipend = 0;  // deleted: skipstart goes too, or validation refuses
  song.record.skipstart = 0;
  song.record.breakend = 214.125f;
  ASSERT_EQ(Save(song, SaveMode::kUpdate), SaveResult::kUpdated);
  EXPECT_EQ(Column(id, "introend"), "00:25.5000");
  EXPECT_EQ(Column(id, "skipstart"), "00:00.0000");
  EXPECT_EQ(Column(id, "skipend"), "00:00.0000");
  EXPECT_EQ(Column(id, "breakend"), "03:34.1250");
  EXPECT_EQ(Column(id, "introstart"), "00:10.0000");
}

// Load turns the separators "\n", the literal "\n" and "\r", and "\r" into carriage returns, and
// the colon of an entry with decimals into a dot. Saving writes the loaded form back.
TEST_F(RecordSavingTest, LoadHoldsBeatListsWithCarriageReturnsAndDots) {
  SongRecord r = BaseRecord("b.wav");
  r.introbeatlist = "00:11.000\n00:12.500\\n00:13.000\\r00:14.000\r";
  // "01:23" has no decimals: with a "." it would read as 1.23 s, so it keeps its ":".
  r.breakbeatlist = "03:21.000\n03:22\n";
  // The count below 1 written here is read as 1.
  r.introlooprepeat = 0;  // a stored count below 1 reads as 1
  const QString id = Insert(r);
  EditorSong song = Load("b.wav");
  EXPECT_EQ(song.record.introbeatlist, "00.11.000\r00.12.500\r00.13.000\r00.14.000\r");
  EXPECT_EQ(song.record.breakbeatlist, "03.21.000\r03:22\r");
  EXPECT_EQ(song.record.introlooprepeat, 1);
  // The loaded record holds the full path again.
  EXPECT_EQ(song.record.filename, folders_.music_folder + "b.wav");
  EXPECT_EQ(song.record.introfade, 1);
  ASSERT_EQ(Save(song, SaveMode::kUpdate), SaveResult::kUpdated);
  EXPECT_EQ(Column(id, "introbeatlist"), "00.11.000\r00.12.500\r00.13.000\r00.14.000\r");
  EXPECT_EQ(Column(id, "introlooprepeat"), "1");

  // A file the library does not hold loads as an empty record that is not from the database.
  EXPECT_FALSE(Load("missing.wav").from_database);
}

// Inserting a new song re-derives its tempo from the markers and stores filename and sleeve
// relative to their folders. It also marks the song's row in the file catalogue as added.
TEST_F(RecordSavingTest, InsertWritesTheRowAndMarksTheFileAdded) {
  ASSERT_TRUE(dbs_.file_catalogue.Execute(
      "INSERT INTO files (added, file, folder, bpm) VALUES ('No', 'New song.wav', '" +
      folders_.music_folder + "sub/', '128.00')"));
  // The sleeve file exists but its content does not matter.
  root_.Write("sleeves/cover.png", "not read");
  // The detected tempo text "127.5" fills bpm; the loop count starts at 0.
  EditorSong song = NewEditorSong(folders_.music_folder + "sub/New song.wav", "127.5");
  EXPECT_FLOAT_EQ(song.record.bpm, 127.5f);
  EXPECT_EQ(song.record.introlooprepeat, 0);
  SongRecord& r = song.record;
  r.artist = "Don't";
  r.title = " Mix";
  r.genre = "pop,rock";
  r.country = "Ísland";
  r.sleeve = folders_.sleeves_folder + "cover.png";
  r.introstart = 10, r.introend = 25, r.breakstart = 200, r.breakend = 216;
  r.introbeatlist = "00:11.000\n";
  r.introfade = r.breakmelody = 1;
  ASSERT_EQ(Save(song, SaveMode::kInsert), SaveResult::kInserted);

  QueryResult row = dbs_.song_database.Query(QString(kSelectSongColumns));
  ASSERT_TRUE(row.NextRow());
  const SongRecord stored = ReadSongRecord(row);
  EXPECT_EQ(stored.artist, "Don't");
  EXPECT_EQ(stored.title, " Mix");
  EXPECT_EQ(stored.country, "Ísland");
  EXPECT_EQ(stored.filename, "sub/New song.wav");
  EXPECT_EQ(stored.sleeve, "cover.png");
  EXPECT_EQ(stored.year, 0);
  // The intro lasts 15 s (128) and the break 16 s (120), and their mean is stored.
  EXPECT_FLOAT_EQ(stored.bpm, 124);  // (128 + 120) / 2, not the detected tempo
  EXPECT_EQ(stored.introbeatlist, "00:11.000\n");
  EXPECT_EQ(stored.introfade, 1);
  EXPECT_EQ(stored.breakmelody, 1);
  EXPECT_EQ(stored.introlooprepeat, 1);  // stored 0, read as 1
  // The last column, skipend, was unset and is written as 00:00.0000.
  EXPECT_EQ(row.ColumnText(schema::kMusicColumns.size() - 1), "00:00.0000");
  EXPECT_EQ(dbs_.file_catalogue.LookupText("SELECT added FROM files"), "Yes");
}

// An intro with a prestart but no begin is refused by validation. The row stays untouched, one
// "Action not allowed" message is shown, and the adjustment that raised 0.01 to 0.015 stays in the
// editor's record.
TEST_F(RecordSavingTest, RefusedRecordWritesNothingAndKeepsItsAdjustments) {
  const QString id = Insert(BaseRecord("c.wav"));
  const QStringList before = RowTexts(id);
  EditorSong song = Load("c.wav");
  song.record.introprefix = 0.01f;
  song.record.introstart = 0;
  EXPECT_EQ(Save(song, SaveMode::kUpdate), SaveResult::kInvalid);
  EXPECT_EQ(RowTexts(id), before);
  EXPECT_FLOAT_EQ(song.record.introprefix, 0.015f);
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_TRUE(dialogs_.Messages()[0].startsWith("Action not allowed|"));

  // A failing insert (here: no `music` table) is reported as such.
  ASSERT_TRUE(dbs_.song_database.Execute("DROP TABLE music"));
  EditorSong fresh = Load("c.wav");
  fresh.record = BaseRecord(folders_.music_folder + "c.wav");
  EXPECT_EQ(Save(fresh, SaveMode::kInsert), SaveResult::kInsertFailed);
}

// b.jpeg is not in the sleeves folder and loads as empty. Saving with the sleeve still empty keeps
// the stored name, and choosing a.png stores it relative to the folder and loads back as a full
// path.
TEST_F(RecordSavingTest, SleeveTheEditorCannotShowIsKeptUnlessAnotherIsChosen) {
  root_.Write("sleeves/a.png", "x");
  SongRecord r = BaseRecord("d.wav");
  r.sleeve = "b.jpeg";  // never shown
  const QString id = Insert(r);
  EditorSong song = Load("d.wav");
  EXPECT_EQ(song.record.sleeve, "");
  Save(song, SaveMode::kUpdate);
  EXPECT_EQ(Column(id, "sleeve"), "b.jpeg");

  song = Load("d.wav");
  song.record.sleeve = folders_.sleeves_folder + "a.png";
  Save(song, SaveMode::kUpdate);
  EXPECT_EQ(Column(id, "sleeve"), "a.png");
  EXPECT_EQ(Load("d.wav").record.sleeve, folders_.sleeves_folder + "a.png");
}

// Text values are quoted with doubled apostrophes, unset markers are written as 00:00.0000, and
// `year` is back-quoted. The empty detected tempo leaves bpm to the intro, 10–25, which gives 128.
// The update's WHERE uses record.id, and the filename is made relative to "/m/".
TEST_F(RecordSavingTest, StatementsHaveTheirFixedForm) {
  EditorSong song = NewEditorSong("/m/x.wav", "");
  song.record.id = "7";
  song.record.artist = "A'B";
  song.record.introstart = 10, song.record.introend = 25;
  song.record.introbeatlist = "00:11.000\n";
  const SaveFolders folders{"/m/", "/s/"};
  EXPECT_EQ(SaveStatement(song, SaveMode::kUpdate, folders),
            "UPDATE music SET artist='A''B', title='', bpm=128, introprefix='00:00.0000', "
            "introfade=0, introstart='00:10.0000', introend='00:25.0000', "
            "introbeatlist='00:11.000\n', introbeats=0, introbass=0, introvocal=0, "
            "intromelody=0, breakfade=0, breakstart='00:00.0000', breakend='00:00.0000', "
            "breakbeatlist='',breakbeats=0, breakbass=0, breakvocal=0, breakmelody=0, genre='', "
            "filename='x.wav', sleeve='', `year`=0, label='', catno='', country='', "
            "breakmute='00:00.0000', breakcontinue='00:00.0000', introloopstart='00:00.0000', "
            "introloopend='00:00.0000', breakloopstart='00:00.0000', breakloopend='00:00.0000', "
            "introlooprepeat=0, breaklooprepeat=0, skipstart='00:00.0000', "
            "skipend='00:00.0000' WHERE ID='7'");
  EXPECT_EQ(SaveStatement(song, SaveMode::kInsert, folders),
            "INSERT INTO music (artist, title, bpm, introprefix, introfade, introstart, "
            "introend, introbeatlist, introbeats, introbass, introvocal, intromelody, breakfade, "
            "breakstart, breakend, breakbeatlist, breakbeats, breakbass, breakvocal, "
            "breakmelody, genre, filename, sleeve, `year`, label, catno, country, breakmute, "
            "breakcontinue, introloopstart, introloopend, breakloopstart, breakloopend, "
            "introlooprepeat, breaklooprepeat, skipstart, skipend) VALUES ('A''B', '', 128, "
            "'00:00.0000', 0, '00:10.0000', '00:25.0000', '00:11.000\n', 0, 0, 0, 0, 0, "
            "'00:00.0000', '00:00.0000', '', 0, 0, 0, 0, '', 'x.wav', '', 0, '', '', '', "
            "'00:00.0000', '00:00.0000', '00:00.0000', '00:00.0000', '00:00.0000', "
            "'00:00.0000', 0, 0, '00:00.0000', '00:00.0000')");
  // The mode is read from the window title: "Add record" means insert, "Edit record" means update.
  EXPECT_EQ(SaveModeForTitle("Tunewright - Database - Add record [x.wav]"), SaveMode::kInsert);
  EXPECT_EQ(SaveModeForTitle("Tunewright - Database - Edit record [x.wav]"), SaveMode::kUpdate);
}

}  // namespace
}  // namespace tw::editor
