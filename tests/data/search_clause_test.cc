/*
 * Tests SearchWhereClause, which turns typed search text into an SQL WHERE clause. Each word
 * becomes a parenthesised OR of "column LIKE '%word%'" over the given columns, and words are
 * joined with AND. Blank text and the "Search..." placeholder give no clause at all. The second
 * test runs the clauses on a real song table.
 */
#include "data/search_clause.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "data/data_paths.h"
#include "data/databases.h"
#include "support/print_qstring.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

TEST(SearchClauseTest, WritesOneOrGroupPerWord) {
  EXPECT_EQ(SearchWhereClause("  ", SongSearchColumns()), "");
  EXPECT_EQ(SearchWhereClause(" Search... ", SongSearchColumns()), "");
  EXPECT_EQ(SearchWhereClause("love", {"artist", "title"}),
            " WHERE (artist LIKE '%love%' OR title LIKE '%love%')");
  // A quote inside a word is doubled, and "-" is dropped from a word, so "a-b" searches "ab".
  EXPECT_EQ(SearchWhereClause("o'neil a-b", {"artist"}),
            " WHERE (artist LIKE '%o''neil%') AND (artist LIKE '%ab%')");
  // A lone "-" leaves an empty word, whose LIKE '%%' matches any non-null value, so it narrows
  // nothing.
  EXPECT_EQ(SearchWhereClause("love - me", {"title"}),
            " WHERE (title LIKE '%love%') AND (title LIKE '%%') AND (title LIKE '%me%')");
}

// The clause runs on a real table: what a user types finds what they expect.
TEST(SearchClauseTest, FindsTheRowsAUserExpects) {
  testing::TempRoot root;
  testing::ScriptedDialogs dialogs;
  Databases dbs;
  ASSERT_TRUE(OpenDatabases(root.Paths(), dialogs, dbs));
  Database& db = dbs.song_database;
  ASSERT_TRUE(
      db.Execute("INSERT INTO music (artist, title, label, bpm) VALUES "
                 "('O''Neil', 'Love Me', 'Blue', '120.00'), "
                 "('Ann', 'Me Again', 'Red', '128.50'), "
                 "('Bob', 'Lovely', 'Green', '090.00'), "
                 "('Émile', 'Été', 'Noir', '100.00')"));
  // Returns the artists of the matching rows in id order, so each expected list is ordered by
  // insertion.
  const auto artists = [&](const QString& search) {
    QStringList found;
    QueryResult rows = db.Query("SELECT artist FROM music" +
                                SearchWhereClause(search, SongSearchColumns()) + " ORDER BY id");
    while (rows.NextRow()) found << rows.ColumnText(0);
    return found;
  };
  struct Case {
    const char* search;
    QStringList artists;
  } const cases[] = {
      {"", {"O'Neil", "Ann", "Bob", "Émile"}},
      {"Search...", {"O'Neil", "Ann", "Bob", "Émile"}},
      {"o'neil", {"O'Neil"}},
      {"LOVE", {"O'Neil", "Bob"}},
      {"love me", {"O'Neil"}},
      {"love - me", {"O'Neil"}},
      {"128.5", {"Ann"}},
      {"green 90", {"Bob"}},
      {"Été", {"Émile"}},
      {"'; DROP TABLE music; --", {}},
  };
  // "LOVE" shows matching ignores ASCII case. "128.5" matches the stored bpm text "128.50", "green
  // 90" needs the label and the bpm text "090.00" in one row, and the quoted DROP text is searched
  // for as plain text.
  for (const Case& c : cases) EXPECT_EQ(artists(c.search), c.artists) << c.search;
  // All four rows are still there after the DROP text was searched for.
  EXPECT_EQ(db.LookupInteger("SELECT COUNT(id) FROM music"), 4);
}

}  // namespace
}  // namespace tw
