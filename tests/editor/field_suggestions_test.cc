// The record editor's field suggestions: known values, completion while typing, taking a
// suggestion, cleaning the fields, and the four keys.
#include "editor/core/field_suggestions.h"

#include <gtest/gtest.h>

#include "data/databases.h"
#include "data/song_statements.h"
#include "support/print_qstring.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw::editor {
namespace {

// Genre values are split at commas, trimmed, lower-cased, deduplicated and sorted: "Rock,Pop",
// "pop" and " House " give house, pop, rock. Artist and year each yield one value from three
// identical rows. Label and title give nothing here.
TEST(FieldSuggestionsTest, KnownValuesComeFromTheirColumns) {
  testing::TempRoot root;
  testing::ScriptedDialogs dialogs;
  Databases dbs;
  ASSERT_TRUE(OpenDatabases(root.Paths(), dialogs, dbs));
  for (const char* genre : {"Rock,Pop", "pop", " House "}) {
    SongRecord r;
    r.artist = "Zed";
    r.genre = genre;
    r.year = 1999;
    ASSERT_TRUE(dbs.song_database.Execute(SongInsertStatement(r)));
  }
  EXPECT_EQ(SuggestionValues(dbs.song_database, EditorField::kGenre),
            (QStringList{"house", "pop", "rock"}));
  EXPECT_EQ(SuggestionValues(dbs.song_database, EditorField::kArtist), QStringList{"zed"});
  EXPECT_EQ(SuggestionValues(dbs.song_database, EditorField::kYear), QStringList{"1999"});
  EXPECT_TRUE(SuggestionValues(dbs.song_database, EditorField::kLabel).isEmpty());
  EXPECT_TRUE(SuggestionValues(dbs.song_database, EditorField::kTitle).isEmpty());
}

// For Genre only the word after the last comma counts, compared case-insensitively with the start
// of each value. "ro" selects row 3, "rock", before "rockabilly" at 4. An empty word after the
// comma, or no match such as "jazz", does nothing.
TEST(FieldSuggestionsTest, TypingSelectsTheFirstValueBeginningWithTheWord) {
  const QStringList genres = {"house", "pop", "r&b", "rock", "rockabilly"};
  struct Case {
    EditorField field;
    const char* text;
    int selected;
    SuggestionUpdate::Kind kind;
    int row;
  };
  // The fourth case already has "rock" (row 3) selected and fully typed, so the list is hidden
  // instead of re-selected.
  const Case cases[] = {
      {EditorField::kGenre, "pop, ro", -1, SuggestionUpdate::kSelect, 3},
      {EditorField::kGenre, "pop, RO", -1, SuggestionUpdate::kSelect, 3},
      {EditorField::kGenre, "pop,", -1, SuggestionUpdate::kNothing, -1},
      {EditorField::kGenre, "pop, rock", 3, SuggestionUpdate::kHide, -1},
      {EditorField::kGenre, "jazz", -1, SuggestionUpdate::kNothing, -1},
      {EditorField::kArtist, " ro", -1, SuggestionUpdate::kSelect, 3},
      // Outside Genre a comma belongs to the value.
      {EditorField::kArtist, "pop, ro", -1, SuggestionUpdate::kNothing, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SuggestionUpdate u = SuggestionForText(c.field, c.text, genres, c.selected);
    EXPECT_EQ(u.kind, c.kind);
    // row is only meaningful for kSelect, so the other cases leave it unchecked.
    if (c.kind == SuggestionUpdate::kSelect) {
      EXPECT_EQ(u.row, c.row);
    }
  }
}

// TakeSuggestion replaces the last comma-separated word only when the suggestion begins with it:
// "po" does not begin "Rock", so "rock,po" stays.
TEST(FieldSuggestionsTest, TakingAndCleaning) {
  EXPECT_EQ(TakeSuggestion("pop,ro", "Rock"), "pop,Rock");
  EXPECT_EQ(TakeSuggestion("rock,po", "Rock"), "rock,po");
  EXPECT_EQ(TakeSuggestion("ro", "Rock"), "Rock");
  EXPECT_EQ(NormaliseList("pop, ro"), "pop,ro");
  // Empty items are dropped and each item loses its leading spaces, while "pop " keeps its
  // trailing one.
  EXPECT_EQ(NormaliseList(" ,pop ,,  rock,   house, "), "pop ,rock,house");
  // Genre is trimmed as a whole and then normalised as a list. Artist is only trimmed, so its
  // inner comma and spaces stay.
  EXPECT_EQ(CleanFieldText(EditorField::kGenre, " pop,  ro "), "pop,ro");
  EXPECT_EQ(CleanFieldText(EditorField::kArtist, " a,  b "), "a,  b");
}

// With no list to move in, Up and Down move focus between fields: Title and Catno, Catno and Year,
// Artist and Label, Country and Label, Genre and Bpm, and Bpm and Sleeve. Down from Year or Sleeve
// does nothing. With a list, Escape hides it, Return takes the selection and hides it, and Up and
// Down move the selection. Up from the first suggestion does nothing.
TEST(FieldSuggestionsTest, KeysMoveBetweenSuggestionsAndFields) {
  using F = EditorField;
  using K = EditorKey;
  using A = KeyAction;
  struct Case {
    F field;
    K key;
    bool shown;
    int selected;
    A::Kind kind;
    F focus;
  };
  const Case cases[] = {
      {F::kTitle, K::kDown, false, -1, A::kFocus, F::kCatno},
      {F::kCatno, K::kUp, false, -1, A::kFocus, F::kTitle},
      {F::kCatno, K::kDown, false, -1, A::kFocus, F::kYear},
      {F::kCountry, K::kEscape, true, 0, A::kHide, F::kArtist},
      {F::kCountry, K::kReturn, true, 0, A::kTakeAndHide, F::kArtist},
      {F::kCountry, K::kUp, true, 1, A::kSuggestionAbove, F::kArtist},
      {F::kCountry, K::kUp, false, 1, A::kFocus, F::kLabel},
      {F::kGenre, K::kDown, false, -1, A::kFocus, F::kBpm},
      {F::kYear, K::kDown, false, -1, A::kNothing, F::kArtist},
      {F::kYear, K::kUp, false, -1, A::kFocus, F::kCatno},
      {F::kArtist, K::kDown, false, -1, A::kFocus, F::kLabel},
      {F::kArtist, K::kDown, true, 0, A::kSuggestionBelow, F::kArtist},
      {F::kArtist, K::kUp, false, 2, A::kSuggestionAbove, F::kArtist},
      {F::kArtist, K::kUp, true, 0, A::kNothing, F::kArtist},
      {F::kBpm, K::kUp, false, -1, A::kFocus, F::kGenre},
      {F::kSleeve, K::kUp, false, -1, A::kFocus, F::kBpm},
      {F::kSleeve, K::kDown, false, -1, A::kNothing, F::kArtist},
      {F::kTitle, K::kReturn, false, -1, A::kNothing, F::kArtist},
  };
  // The expected focus column is only compared for kFocus rows.
  for (const Case& c : cases) {
    // The case's index in the table labels a failure.
    SCOPED_TRACE(static_cast<int>(&c - cases));
    const KeyAction a = KeyInField(c.field, c.key, c.shown, c.selected);
    EXPECT_EQ(a.kind, c.kind);
    if (c.kind == A::kFocus) {
      EXPECT_EQ(a.focus, c.focus);
    }
  }
}

}  // namespace
}  // namespace tw::editor
