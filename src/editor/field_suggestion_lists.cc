/*
 * Attaches suggestion lists and key handling to the record editor's nine line edits. Every field
 * gets this object as its event filter, but only fields with a suggestion column get a hidden
 * QListWidget and its values. Typing asks SuggestionForText which row to select or whether to
 * hide. Focus changes clean the field and hide lists. The four keys are mapped to KeyAction by
 * KeyInField, and here they are turned into row moves, taking a value, hiding, or moving the
 * focus. shown_ records the one field whose list is visible, if any.
 */
#include "editor/field_suggestion_lists.h"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

namespace tw::editor {

namespace {

// Rows visible in a shown list.
constexpr int kListHeight = 100;

// Maps a Qt key code to one of the four keys the fields handle. Both Return and the keypad Enter
// count as kReturn. Any other key gives nullopt and is passed on untouched.
std::optional<EditorKey> KeyOf(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return EditorKey::kReturn;
    case Qt::Key_Escape:
      return EditorKey::kEscape;
    case Qt::Key_Up:
      return EditorKey::kUp;
    case Qt::Key_Down:
      return EditorKey::kDown;
    default:
      return std::nullopt;
  }
}

}  // namespace

FieldSuggestionLists::FieldSuggestionLists(const std::array<QLineEdit*, kFields>& fields,
                                           Database& songs, QObject* parent)
    : QObject(parent), fields_(fields) {
  for (size_t i = 0; i < kFields; ++i) {
    const auto field = static_cast<EditorField>(i);
    QLineEdit* edit = fields_[i];
    // The filter goes on every field, with or without a list, so that Return, Escape, Up and Down
    // can move the focus from Title and the other plain fields as well.
    edit->installEventFilter(this);
    // Fields without a suggestion column keep a null entry in lists_, and each method that reads
    // lists_ checks for it.
    if (SuggestionColumn(field) == nullptr) continue;
    values_[i] = SuggestionValues(songs, field);
    // The list is made a sibling of the field, so Layout can place it in the same coordinates as
    // the field's geometry.
    auto* list = new QListWidget(edit->parentWidget());
    list->addItems(values_[i]);
    // Clicking a row must not take the focus from the field (which would hide the list).
    list->setFocusPolicy(Qt::NoFocus);
    list->hide();
    lists_[i] = list;
    // A click on a row puts that value into the field, then closes the list.
    connect(list, &QListWidget::itemClicked, this, [this, field] {
      Take(field);
      Hide(field);
    });
    connect(edit, &QLineEdit::textEdited, this, [this, field] { TextEdited(field); });
  }
}

// Each list takes the field's width and sits one pixel below the field's bottom edge, e.g. a field
// at y 50, height 30 gives a list at y 80.
void FieldSuggestionLists::Layout() {
  for (size_t i = 0; i < kFields; ++i) {
    if (lists_[i] == nullptr) continue;
    const QRect field = fields_[i]->geometry();
    lists_[i]->setGeometry(field.x(), field.bottom() + 1, field.width(), kListHeight);
  }
}

void FieldSuggestionLists::Clean(EditorField field) {
  QLineEdit* edit = fields_[Index(field)];
  const QString clean = CleanFieldText(field, edit->text());
  if (clean != edit->text()) edit->setText(clean);
}

void FieldSuggestionLists::Hide(EditorField field) {
  if (QListWidget* list = lists_[Index(field)]) list->hide();
  if (shown_ == field) shown_.reset();
}

void FieldSuggestionLists::HideAll() {
  for (QListWidget* list : lists_) {
    if (list != nullptr) list->hide();
  }
  shown_.reset();
}

// Only reached for fields with a list, because the textEdited connection is made only for them.
// The current row is passed so the update can keep or change it.
void FieldSuggestionLists::TextEdited(EditorField field) {
  QListWidget* list = lists_[Index(field)];
  const SuggestionUpdate update = SuggestionForText(field, fields_[Index(field)]->text(),
                                                    values_[Index(field)], list->currentRow());
  if (update.kind == SuggestionUpdate::kHide) {
    Hide(field);
  } else if (update.kind == SuggestionUpdate::kSelect) {
    // The matching row is selected and scrolled into view, and the list is raised above the
    // widgets below the field.
    list->setCurrentRow(update.row);
    list->scrollToItem(list->item(update.row));
    list->show();
    list->raise();
    shown_ = field;
  }
}

void FieldSuggestionLists::Take(EditorField field) {
  QListWidget* list = lists_[Index(field)];
  // Nothing is taken when the field has no list or no row is selected.
  if (list == nullptr || list->currentItem() == nullptr) return;
  QLineEdit* edit = fields_[Index(field)];
  edit->setText(TakeSuggestion(edit->text(), list->currentItem()->text()));
}

bool FieldSuggestionLists::Key(EditorField field, EditorKey key) {
  QListWidget* list = lists_[Index(field)];
  // A field without a list reports row -1 and never counts as shown.
  const KeyAction action =
      KeyInField(field, key, shown_ == field, list != nullptr ? list->currentRow() : -1);
  switch (action.kind) {
    case KeyAction::kNothing:
      return false;
    case KeyAction::kTakeAndHide:
      Take(field);
      Hide(field);
      return true;
    case KeyAction::kHide:
      Hide(field);
      return true;
    case KeyAction::kSuggestionAbove:
    case KeyAction::kSuggestionBelow: {
      if (list == nullptr || list->count() == 0) return true;
      const int step = action.kind == KeyAction::kSuggestionAbove ? -1 : 1;
      // The row stays within the list. Down from no selection (-1) gives row 0, and Up from row 0
      // stays at 0.
      const int row = std::clamp(list->currentRow() + step, 0, list->count() - 1);
      list->setCurrentRow(row);
      list->scrollToItem(list->item(row));
      return true;
    }
    case KeyAction::kFocus:
      fields_[Index(action.focus)]->setFocus();
      return true;
  }
  // Reached only if KeyAction has a kind that none of the cases above handle.
  return false;
}

// Returning true from Key consumes the key press. All focus events, and unhandled keys, still
// reach QObject's filter.
bool FieldSuggestionLists::eventFilter(QObject* watched, QEvent* event) {
  for (size_t i = 0; i < kFields; ++i) {
    if (watched != fields_[i]) continue;
    const auto field = static_cast<EditorField>(i);
    // Only the fields with a list are cleaned on focus changes: Title and the rest keep
    // their text as typed.
    const bool has_list = lists_[i] != nullptr;
    switch (event->type()) {
      case QEvent::FocusIn:
        if (!has_list) break;
        HideAll();
        Clean(field);
        break;
      case QEvent::FocusOut:
        if (!has_list) break;
        Clean(field);
        Hide(field);
        break;
      case QEvent::KeyPress:
        if (const auto key = KeyOf(static_cast<QKeyEvent*>(event)->key())) {
          if (Key(field, *key)) return true;
        }
        break;
      default:
        break;
    }
    // The watched object matched this field, so the remaining fields are not checked.
    break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tw::editor
