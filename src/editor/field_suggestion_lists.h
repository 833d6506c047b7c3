#ifndef TUNEWRIGHT_EDITOR_FIELD_SUGGESTION_LISTS_H_
#define TUNEWRIGHT_EDITOR_FIELD_SUGGESTION_LISTS_H_

#include <array>
#include <optional>

#include <QObject>
#include <QStringList>

#include "editor/core/field_suggestions.h"

class QLineEdit;
class QListWidget;

namespace tw {
class Database;
}

namespace tw::editor {

// The record editor's suggestion lists under Artist, Label, Country, Year and Genre, and the
// Return, Escape, Up and Down keys of its fields. The rules are field_suggestions.h's; this
// shows the lists and moves the focus.
//
// The keys are taken by the fields themselves rather than as window-wide shortcuts, so the
// marker list and the scale keep their own Up and Down.
class FieldSuggestionLists : public QObject {
 public:
  static constexpr size_t kFields = 9;  // EditorField order

  // `fields` in EditorField order; the lists are made beside them, hidden.
  FieldSuggestionLists(const std::array<QLineEdit*, kFields>& fields, Database& songs,
                       QObject* parent);

  // Places each list under its field; call after the fields were laid out.
  void Layout();
  QListWidget* List(EditorField field) const { return lists_[Index(field)]; }
  std::optional<EditorField> Shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static size_t Index(EditorField field) { return static_cast<size_t>(field); }
  void TextEdited(EditorField field);
  void Clean(EditorField field);
  void Hide(EditorField field);
  void HideAll();
  void Take(EditorField field);
  // Handles one of the four keys in `field`; false when the key means nothing there.
  bool Key(EditorField field, EditorKey key);

  std::array<QLineEdit*, kFields> fields_;
  std::array<QListWidget*, kFields> lists_{};
  std::array<QStringList, kFields> values_;
  std::optional<EditorField> shown_;
};

}  // namespace tw::editor

#endif  // TUNEWRIGHT_EDITOR_FIELD_SUGGESTION_LISTS_H_
