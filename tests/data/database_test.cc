/*
 * Tests how OpenDatabases sets up the song database and the file catalogue under a temporary root,
 * with scripted dialogs recording any message shown. It also tests the Database query calls, the
 * value-list helpers and the SQL text helpers. A fixture gives each test a fresh root, a fresh
 * dialog recorder and a fresh Databases. Tests that simulate a restart call CloseDatabases before
 * they call Open again. Schemas are checked two ways: against the program's own constants, and
 * against literal texts that the sqlite3 tool reads back from the files.
 */
#include "data/databases.h"

#include <thread>

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include "data/data_paths.h"
#include "data/schema.h"
#include "data/sql_text.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using testing::ScriptedDialogs;
using testing::TempRoot;

// Every object that the program made, in the order it made them.
QStringList SchemaOf(Database& db) {
  QStringList out;
  // Leaves out sqlite_sequence, which SQLite makes by itself for AUTOINCREMENT tables and which
  // the program never creates.
  QueryResult rows =
      db.Query("SELECT sql FROM sqlite_master WHERE name <> 'sqlite_sequence' ORDER BY rowid");
  while (rows.NextRow()) out << rows.ColumnText(0);
  return out;
}

// Puts the table statement first and then each index statement in the order given, which is the
// order SchemaOf reports for a freshly created file.
QStringList Expected(const char* table, const auto& indexes) {
  QStringList out = {table};
  for (const char* s : indexes) out << s;
  return out;
}

// Each test gets its own root, dialogs and connections. Open may be called again after
// CloseDatabases, on the same files.
class DatabasesTest : public ::testing::Test {
 protected:
  bool Open() { return OpenDatabases(root_.Paths(), dialogs_, dbs_); }
  TempRoot root_;
  ScriptedDialogs dialogs_;
  Databases dbs_;
};

TEST_F(DatabasesTest, FirstStartCreatesBothSchemasExactly) {
  ASSERT_TRUE(Open());
  // A first start creates both files without asking or warning anything.
  EXPECT_TRUE(dialogs_.shown().empty());
  EXPECT_EQ(SchemaOf(dbs_.song_database), Expected(schema::kCreateMusic, schema::kMusicIndexes));
  EXPECT_EQ(SchemaOf(dbs_.file_catalogue), Expected(schema::kCreateFiles, schema::kFilesIndexes));
  EXPECT_EQ(dbs_.song_database.LookupInteger("SELECT COUNT(id) FROM music"), 0);
  EXPECT_EQ(dbs_.file_catalogue.LookupInteger("SELECT COUNT(id) FROM files"), 0);
}

// Written out here rather than taken from the program's own constants, so that a stray edit
// of a statement (a tab turned into a blank, the blank after `intromelody`) shows up: files
// made by the old texts must read as made by the new ones.
constexpr const char* kMusicSchema =
    "CREATE TABLE music (`id`\tINTEGER PRIMARY KEY AUTOINCREMENT, `artist` TEXT, `title` TEXT, "
    "`bpm` NUMERIC, `introprefix` TEXT, `introfade` INTEGER, `introstart`\tTEXT, "
    "`introend`\tTEXT, `introbeatlist` TEXT, `introbass` INTEGER, `introvocal`\tINTEGER, "
    "`intromelody`INTEGER, `introbeats` INTEGER, `breakfade` INTEGER, `breakstart`\tTEXT, "
    "`breakend` TEXT, `breakbeatlist`, `breakbass` INTEGER, `breakvocal`\tINTEGER, "
    "`breakmelody` INTEGER, `breakbeats` INTEGER, `genre` TEXT, `filename`\tTEXT, "
    "`sleeve` TEXT,\t`year`\tINTEGER, `label` TEXT, `catno` TEXT, `country` TEXT, "
    "`breakmute` TEXT, `breakcontinue` TEXT, `introloopstart` TEXT, `introloopend` TEXT, "
    "`breakloopstart` TEXT, `breakloopend` TEXT, `introlooprepeat` INTEGER, "
    "`breaklooprepeat` INTEGER, `skipstart` TEXT, `skipend` TEXT);\n"
    "CREATE INDEX index_id ON music(id);\n"
    "CREATE INDEX index_bpm ON music(bpm);\n"
    "CREATE INDEX index_artist ON music(artist);\n"
    "CREATE INDEX index_title ON music(title);\n"
    "CREATE INDEX index_label ON music(label);\n"
    "CREATE INDEX index_catno ON music(catno);\n"
    "CREATE INDEX index_year ON music(year);\n"
    "CREATE INDEX index_country ON music(country);\n"
    "CREATE INDEX index_introbass ON music(introbass);\n"
    "CREATE INDEX index_intromelody ON music(intromelody);\n"
    "CREATE INDEX index_introvocal ON music(introvocal);\n"
    "CREATE INDEX index_introbeats ON music(introbeats);\n"
    "CREATE INDEX index_breakbass ON music(breakbass);\n"
    "CREATE INDEX index_breakmelody ON music(breakmelody);\n"
    "CREATE INDEX index_breakvocal ON music(breakvocal);\n"
    "CREATE INDEX index_breakbeats ON music(breakbeats);\n";

// Each statement ends in ";\n" because the tool's query appends ';' and the tool prints every row
// on its own line.
constexpr const char* kFilesSchema =
    "CREATE TABLE files (`id`\tINTEGER PRIMARY KEY AUTOINCREMENT, `added` TEXT, `file` TEXT, "
    "`folder` TEXT, `bpm` TEXT);\n"
    "CREATE INDEX index_id ON files(id);\n"
    "CREATE INDEX index_added ON files(added);\n"
    "CREATE INDEX index_file ON files(file);\n"
    "CREATE INDEX index_folder ON files(folder);\n"
    "CREATE INDEX index_bpm ON files(bpm);\n";

TEST_F(DatabasesTest, SchemaReadByTheSqliteToolIsTheOneExistingFilesHave) {
  const QString sqlite = QStandardPaths::findExecutable("sqlite3");
  // Skipped rather than failed on machines without the tool, since only the tool reads the schema
  // text exactly as stored.
  if (sqlite.isEmpty()) GTEST_SKIP() << "sqlite3 command-line tool not installed";
  ASSERT_TRUE(Open());
  // Closed first, so the external process reads the finished files rather than files still held
  // open by this test.
  CloseDatabases(dbs_);
  const struct {
    QString file;
    const char* schema;
  } files[] = {{root_.Paths().SongDatabase(), kMusicSchema},
               {root_.Paths().FileCatalogue(), kFilesSchema}};
  for (const auto& f : files) {
    QProcess tool;
    // The output must match the literal texts character for character, tabs and missing blanks
    // included.
    tool.start(sqlite, {f.file,
                        "SELECT sql || ';' FROM sqlite_master WHERE name <> "
                        "'sqlite_sequence' ORDER BY rowid"});
    // Fails instead of hanging if the tool takes more than ten seconds.
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()), f.schema) << f.file.toStdString();
  }
}

TEST_F(DatabasesTest, ExistingDataIsKeptAndIndexesRecreated) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(dbs_.song_database.Execute("INSERT INTO music (artist) VALUES ('Kept')"));
  // Dropping an index before the restart lets the reopen show whether missing indexes are made
  // again.
  ASSERT_TRUE(dbs_.song_database.Execute("DROP INDEX index_bpm"));
  CloseDatabases(dbs_);
  ASSERT_TRUE(Open());
  EXPECT_EQ(dbs_.song_database.LookupText("SELECT artist FROM music"), "Kept");
  // 17 is the music table plus its 16 indexes, so the dropped index_bpm was recreated and nothing
  // was duplicated.
  EXPECT_EQ(SchemaOf(dbs_.song_database).size(), 17);
  EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(DatabasesTest, EmptyFilesGetTheirTablesOnlyForTheSongs) {
  // Zero-length files exist at both paths, so this is not a first start.
  root_.Write("assets/data/tunewright.db1", {});
  root_.Write("assets/data/tunewright.db2", {});
  ASSERT_TRUE(Open());
  EXPECT_EQ(SchemaOf(dbs_.song_database), Expected(schema::kCreateMusic, schema::kMusicIndexes));
  // An existing empty catalogue stays without its table: statements on it fail quietly.
  EXPECT_TRUE(SchemaOf(dbs_.file_catalogue).isEmpty());
  EXPECT_FALSE(dbs_.file_catalogue.Execute("DELETE FROM files"));
  EXPECT_EQ(dbs_.file_catalogue.LookupText("SELECT file FROM files"), "");
}

TEST_F(DatabasesTest, AFileThatIsNotADatabaseAbortsAndStaysUntouched) {
  for (const char* name : {"tunewright.db1", "tunewright.db2"}) {
    TempRoot root;
    // Random bytes behind a fixed six-byte text, so the header is never a valid SQLite header,
    // whatever the random draw.
    QByteArray noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    noise.replace(0, 6, "NOTSQL");
    // Only one bad file per iteration, each in its own root, so the message must name that file.
    root.Write(QString("assets/data/") + name, noise);
    ScriptedDialogs dialogs;
    Databases dbs;
    EXPECT_FALSE(OpenDatabases(root.Paths(), dialogs, dbs));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "Program aborted");
    EXPECT_EQ(dialogs.shown()[0].text, QString("Database %1 cannot be opened").arg(name));
    EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::kError);
    // A failed open must leave the bytes exactly as they were and leave neither connection open.
    EXPECT_EQ(root.Read(QString("assets/data/") + name), noise);
    EXPECT_FALSE(dbs.song_database.IsOpen());
    EXPECT_FALSE(dbs.file_catalogue.IsOpen());
  }
}

TEST_F(DatabasesTest, OddTextValuesAreStoredAndFoundAgain) {
  ASSERT_TRUE(Open());
  const QString values[] = {
      "O'Neil", "100% Pure_Love", "D:\\DJ's\\", "Björk – Jóga 日本", "'; DROP TABLE music; --",
      "a\"b"};
  Database& db = dbs_.song_database;
  for (const QString& v : values) {
    ASSERT_TRUE(db.Execute("INSERT INTO music (artist) VALUES ('" + EscapeQuotes(v) + "')"));
  }
  for (const QString& v : values) {
    EXPECT_EQ(db.LookupText("SELECT artist FROM music WHERE artist='" + EscapeQuotes(v) + "'"), v);
    // The value's own % or _ act as wildcards here, but a value still matches itself, so the first
    // hit must equal it.
    EXPECT_EQ(db.LookupText("SELECT artist FROM music WHERE artist LIKE '%" + EscapeQuotes(v) +
                            "%' LIMIT 1"),
              v);
  }
  // Six rows and a music table still there show that the statement-shaped value did not run as
  // SQL.
  EXPECT_EQ(db.LookupInteger("SELECT COUNT(id) FROM music"), 6);
}

TEST_F(DatabasesTest, NoRowReadsAsEmptyAndFailuresAsNoRows) {
  ASSERT_TRUE(Open());
  Database& db = dbs_.song_database;
  // There is no row 17 in an empty table, so both lookups show the defaults: empty text and 0.
  EXPECT_EQ(db.LookupText("SELECT filename FROM music WHERE id='17' LIMIT 1"), "");
  EXPECT_EQ(db.LookupInteger("SELECT year FROM music WHERE id='17'"), 0);
  QueryResult failed = db.Query("SELECT nonsense FROM nowhere");
  EXPECT_FALSE(failed.NextRow());
  // After a failed query the column accessors still answer, with empty text and 0.0, instead of
  // failing.
  EXPECT_EQ(failed.ColumnText(0), "");
  EXPECT_EQ(failed.ColumnReal(0), 0.0);
  EXPECT_FALSE(db.Execute("INSERT INTO nowhere VALUES (1)"));
  // A row id compares with the integer column by affinity.
  ASSERT_TRUE(db.Execute("INSERT INTO music (title, year) VALUES ('T', NULL)"));
  EXPECT_EQ(db.LookupText("SELECT title FROM music WHERE id='1' LIMIT 1"), "T");
  // A NULL integer column reads as 0, the same as no row at all.
  EXPECT_EQ(db.LookupInteger("SELECT year FROM music WHERE id='1'"), 0);
}

TEST_F(DatabasesTest, ASecondStatementIsNeverRun) {
  ASSERT_TRUE(Open());
  Database& db = dbs_.song_database;
  // A second statement makes the whole call fail, so 'x' is not inserted and the table is not
  // dropped.
  EXPECT_FALSE(db.Execute("INSERT INTO music (artist) VALUES ('x'); DROP TABLE music"));
  EXPECT_FALSE(db.Query("SELECT 1; DELETE FROM music").NextRow());
  // Blanks after the final semicolon do not count as a second statement.
  EXPECT_TRUE(db.Execute("INSERT INTO music (artist) VALUES ('y');  "));
  EXPECT_EQ(db.LookupInteger("SELECT COUNT(id) FROM music"), 1);
}

TEST_F(DatabasesTest, RandomCanBeReplacedAndRestored) {
  ASSERT_TRUE(Open());
  Database& db = dbs_.song_database;
  for (const char* artist : {"a", "b", "c"}) {
    ASSERT_TRUE(db.Execute(QString("INSERT INTO music (artist) VALUES ('%1')").arg(artist)));
  }
  // Descending values make ORDER BY RANDOM() reverse the rows, whatever the seed.
  int64_t next = 100;
  // The three rows get 100, 99 and 98, so sorting ascending puts the last inserted row first.
  ASSERT_TRUE(db.SetRandomFunction([&next] { return next--; }));
  QStringList order;
  QueryResult rows = db.Query("SELECT artist FROM music ORDER BY RANDOM()");
  while (rows.NextRow()) order << rows.ColumnText(0);
  EXPECT_EQ(order, QStringList({"c", "b", "a"}));
  // The call counted down to 97 here, which shows that the lower-case name reaches the same
  // replacement.
  EXPECT_EQ(db.LookupInteger("SELECT random()"), 97);  // names are case-insensitive

  ASSERT_TRUE(db.SetRandomFunction(nullptr));
  EXPECT_EQ(db.LookupInteger("SELECT COUNT(*) FROM music WHERE RANDOM() IS NOT NULL"), 3);
  // next is still 96 after three rows, so the replacement was not called once it had been removed.
  EXPECT_EQ(next, 96);  // SQLite's own randomness answered
  // A Database that was never opened cannot take a function.
  EXPECT_FALSE(Database().SetRandomFunction([] { return int64_t{1}; }));
}

TEST_F(DatabasesTest, TwoThreadsShareAConnection) {
  ASSERT_TRUE(Open());
  Database& db = dbs_.file_catalogue;
  auto insert = [&db](const QString& folder) {
    // Each thread interleaves writes with full reads of its own folder. Execute's result is
    // ignored, so only the final count shows whether any insert was lost.
    for (int i = 0; i < 200; ++i) {
      db.Execute("INSERT INTO files (added, file, folder, bpm) VALUES ('No', 'f" +
                 QString::number(i) + ".mp3', '" + folder + "', '120.00')");
      QueryResult rows = db.Query("SELECT file FROM files WHERE folder='" + folder + "'");
      while (rows.NextRow()) {
      }
    }
  };
  std::thread worker(insert, QStringLiteral("/worker/"));
  insert(QStringLiteral("/main/"));
  worker.join();
  // 400 is 2 × 200, meaning that every insert from both threads landed.
  EXPECT_EQ(db.LookupInteger("SELECT COUNT(id) FROM files"), 400);
}

TEST(ValueLists, DistinctValuesAndSplitValues) {
  TempRoot root;
  ScriptedDialogs dialogs;
  Databases dbs;
  ASSERT_TRUE(OpenDatabases(root.Paths(), dialogs, dbs));
  Database& db = dbs.song_database;
  EXPECT_EQ(DistinctValues(db, "genre"), "");
  db.Execute("INSERT INTO music (genre, country) VALUES ('', ' ')");
  db.Execute("INSERT INTO music (genre) VALUES (NULL)");
  // Empty text, a lone blank and NULL all count as no value.
  EXPECT_EQ(DistinctValues(db, "genre"), "");
  db.Execute("INSERT INTO music (genre, country) VALUES ('House,Techno', 'UK')");
  db.Execute("INSERT INTO music (genre, country) VALUES ('Techno', 'uk')");
  db.Execute("INSERT INTO music (genre, country) VALUES ('Techno', ' Germany ')");
  // The column name is trimmed. Each distinct stored value is lower-cased and joined with commas,
  // so 'House,Techno' and 'Techno' give "house,techno,techno".
  EXPECT_EQ(DistinctValues(db, " genre "), "house,techno,techno");
  // SplitValues splits on commas, drops duplicates and sorts, so the result is "house,techno".
  EXPECT_EQ(SplitValues(DistinctValues(db, "genre")), "house,techno");
  // Upper case sorts first, values differing in case stay separate.
  EXPECT_EQ(DistinctValues(db, "country"), "germany,uk,uk");
  // Parts are not trimmed: " a" stays a separate part and sorts first because a blank comes before
  // 'a'.
  EXPECT_EQ(SplitValues("b, a,a,b"), " a,a,b");
  EXPECT_EQ(SplitValues("single"), "single");
  // A column that is NULL in every row gives empty text.
  EXPECT_EQ(DistinctValues(db, "artist"), "");
}

TEST(SqlText, EscapeQuotesAndDecimalIds) {
  // Each single quote is doubled, so two quotes become four.
  EXPECT_EQ(EscapeQuotes("Don't stop.mp3"), "Don''t stop.mp3");
  EXPECT_EQ(EscapeQuotes("''"), "''''");
  EXPECT_TRUE(IsDecimalId("17"));
  // Only ASCII digits are accepted. Empty text, letters, a sign, a trailing blank, appended SQL
  // and non-ASCII digits are all rejected.
  for (const char* bad : {"", "1a", "-1", "1 ", "1;DROP", "١٢"}) {
    EXPECT_FALSE(IsDecimalId(QString::fromUtf8(bad))) << bad;
  }
}

}  // namespace
}  // namespace tw
