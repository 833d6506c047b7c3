/*
 * Holds the record editor's field logic that needs no widgets. It decides which field offers
 * suggestions from which column, how typed text is cleaned and which suggestion that text selects.
 * It also merges a chosen suggestion into the field and decides what Up, Down, Return and Escape
 * do in each field. Genre is a comma-separated list, so it is normalised as a list and matched on
 * its last item; the other fields use their whole trimmed text.
 */
#include "editor/core/field_suggestions.h"

#include "data/database.h"
#include "data/sql_text.h"

namespace tw::editor {

// Only Artist, Label, Country, Year and Genre have a column. Every other field gets null, which
// turns off both suggestions and the Return and Escape handling for it.
const char* SuggestionColumn(EditorField field) {
  switch (field) {
    case EditorField::kArtist:
      return "artist";
    case EditorField::kLabel:
      return "label";
    case EditorField::kCountry:
      return "country";
    case EditorField::kYear:
      return "year";
    case EditorField::kGenre:
      return "genre";
    default:
      return nullptr;
  }
}

QStringList SuggestionValues(Database& songs, EditorField field) {
  const char* column = SuggestionColumn(field);
  if (column == nullptr) return {};
  // The distinct values are joined into one comma-separated text first, so an empty library gives
  // an empty list rather than a list holding one empty entry.
  const QString values = SplitValues(DistinctValues(songs, column));
  return values.isEmpty() ? QStringList() : values.split(',');
}

QString NormaliseList(const QString& text) {
  QString list = text;
  while (list.contains(QLatin1String("  "))) list.replace(QLatin1String("  "), QLatin1String(" "));
  list.replace(QLatin1String(", "), QLatin1String(","));
  list.replace(QLatin1String(", "), QLatin1String(","));
  list.replace(QLatin1String(",,"), QLatin1String(","));
  list = list.trimmed();
  while (list.startsWith(',')) list.remove(0, 1);
  while (list.endsWith(',')) list.chop(1);
  return list;
}

QString CleanFieldText(EditorField field, const QString& text) {
  return field == EditorField::kGenre ? NormaliseList(text) : text.trimmed();
}

SuggestionUpdate SuggestionForText(EditorField field, const QString& text,
                                   const QStringList& values, int selected_row) {
  // For Genre only the text after the last comma is matched, so "House, Tech" is matched on
  // "Tech".
  const QString word = (field == EditorField::kGenre ? text.section(',', -1) : text).trimmed();
  if (word.isEmpty()) return {};
  // When the selected row already equals the word, ignoring case, the list is hidden instead of
  // being selected again.
  if (selected_row >= 0 && selected_row < values.size() &&
      word.compare(values.at(selected_row).trimmed(), Qt::CaseInsensitive) == 0) {
    return {SuggestionUpdate::kHide};
  }
  // The first value that starts with the word, ignoring case, is selected; with no match an empty
  // update is returned.
  for (int row = 0; row < values.size(); ++row) {
    if (values.at(row).trimmed().startsWith(word, Qt::CaseInsensitive)) {
      return {SuggestionUpdate::kSelect, row};
    }
  }
  return {};
}

QString TakeSuggestion(const QString& field_text, const QString& value) {
  // A value already followed by a comma in the field leaves the text as it is. Otherwise the part
  // after the last comma is replaced: "House, Te" with "Techno" gives "House,Techno", and with no
  // comma lastIndexOf gives -1, so the whole field is replaced.
  if (field_text.contains(value + ',', Qt::CaseInsensitive)) return field_text;
  const qsizetype comma = field_text.lastIndexOf(',');
  return field_text.left(comma + 1) + value;
}

KeyAction KeyInField(EditorField field, EditorKey key, bool list_shown, int selected_row) {
  using F = EditorField;
  const auto focus = [](F target) { return KeyAction{KeyAction::kFocus, target}; };
  const bool suggests = SuggestionColumn(field) != nullptr;
  // Return and Escape act only in fields that offer suggestions; every other key except Up and
  // Down does nothing.
  if (suggests && key == EditorKey::kReturn) return {KeyAction::kTakeAndHide};
  if (suggests && key == EditorKey::kEscape) return {KeyAction::kHide};
  if (key != EditorKey::kUp && key != EditorKey::kDown) return {};
  const bool up = key == EditorKey::kUp;

  // While the list is shown, Up and Down move its selection, except Up in Artist, which falls
  // through to the switch.
  if (suggests && list_shown && !(field == F::kArtist && up)) {
    return {up ? KeyAction::kSuggestionAbove : KeyAction::kSuggestionBelow};
  }
  // The fields form two columns: Artist, Label, Country, Genre, Bpm, Sleeve going down one, and
  // Title, Catno, Year going down the other. Down from Sleeve or Year and Up from Title do
  // nothing.
  switch (field) {
    case F::kArtist:
      // Up in Artist follows the selection, shown or not; there is no field above.
      if (up) return selected_row > 0 ? KeyAction{KeyAction::kSuggestionAbove} : KeyAction{};
      return focus(F::kLabel);
    case F::kLabel:
      return focus(up ? F::kArtist : F::kCountry);
    case F::kCountry:
      return focus(up ? F::kLabel : F::kGenre);
    case F::kGenre:
      return focus(up ? F::kCountry : F::kBpm);
    case F::kYear:
      return up ? focus(F::kCatno) : KeyAction{};
    case F::kTitle:
      return up ? KeyAction{} : focus(F::kCatno);
    case F::kCatno:
      return focus(up ? F::kTitle : F::kYear);
    case F::kBpm:
      return focus(up ? F::kGenre : F::kSleeve);
    case F::kSleeve:
      return up ? focus(F::kBpm) : KeyAction{};
  }
  // Reached only for a field that the switch does not list.
  return {};
}

}  // namespace tw::editor
