#ifndef TUNEWRIGHT_EDITOR_CORE_FIELD_SUGGESTIONS_H_
#define TUNEWRIGHT_EDITOR_CORE_FIELD_SUGGESTIONS_H_

#include <QString>
#include <QStringList>

namespace tw {
class Database;
}

namespace tw::editor {

// The record editor's text fields, as far as suggestions and the arrow keys concern them.
enum class EditorField { kArtist, kTitle, kLabel, kCatno, kCountry, kYear, kGenre, kBpm, kSleeve };

// The `music` column whose known values a field suggests; nullptr for the fields without a
// suggestion list.
const char* SuggestionColumn(EditorField field);

// The known values of a field's column, one per row: SplitValues(DistinctValues(column)).
QStringList SuggestionValues(Database& songs, EditorField field);

// Genre lists: runs of blanks become one, no blank after a ",", no empty entries, trimmed.
QString NormaliseList(const QString& text);

// A field's text as it is kept when it gains or loses the focus: Genre through NormaliseList,
// the others trimmed.
QString CleanFieldText(EditorField field, const QString& text);

// What the suggestion list does when the field's text changes.
struct SuggestionUpdate {
  enum Kind { kNothing, kHide, kSelect } kind = kNothing;
  int row = -1;  // for kSelect: the row to select, scroll to and show
};

// While typing: the word being typed (Genre: after the last ","), trimmed, is completed by the
// first value that begins with it, ignoring case; a word that already is the selected value
// hides the list.
SuggestionUpdate SuggestionForText(EditorField field, const QString& text,
                                   const QStringList& values, int selected_row);

// Taking a suggestion: the text after the field's last "," (all of it without one) becomes
// the value, unless the field already holds the value followed by ",", ignoring case.
QString TakeSuggestion(const QString& field_text, const QString& value);

enum class EditorKey { kReturn, kEscape, kUp, kDown };

// What one of the editor's four keys does in the field that has the focus.
struct KeyAction {
  enum Kind {
    kNothing,
    kTakeAndHide,      // take the selected suggestion, hide the list
    kHide,             // hide the list
    kSuggestionAbove,  // move the list's selection one row up
    kSuggestionBelow,  // one row down
    kFocus,            // move the focus to `focus`
  } kind = kNothing;
  EditorField focus = EditorField::kArtist;
};

// `list_shown`: the field's suggestion list is the one shown; `selected_row`: its selection
// (-1 for none). Moving never passes the first or last row; the caller keeps the row in range.
KeyAction KeyInField(EditorField field, EditorKey key, bool list_shown, int selected_row);

}  // namespace tw::editor

#endif  // TUNEWRIGHT_EDITOR_CORE_FIELD_SUGGESTIONS_H_
