/*
 * SearchField turns each textChanged into a call to one of its two handlers, and treats the
 * placeholder text as no text at all. Its focus overrides swap the placeholder and empty text
 * under a QSignalBlocker, so those swaps never reach TextChanged; leaving an empty field calls the
 * cleared handler directly instead. The free functions set up a window or a QTreeWidget. Rows are
 * selected and read by top-level item index, so child items are never counted.
 */
#include "widgets/song_list.h"

#include <QFont>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <utility>

#include "data/search_clause.h"
#include "widgets/opener_lock.h"

namespace tw {

SearchField::SearchField(QWidget* parent, std::function<void(const QString&)> on_search,
                         std::function<void()> on_cleared)
    : QLineEdit(kSearchPlaceholder, parent),
      on_search_(std::move(on_search)),
      on_cleared_(std::move(on_cleared)) {
  connect(this, &QLineEdit::textChanged, this, &SearchField::TextChanged);
}

void SearchField::TextChanged(const QString& text) {
  // Text equal to the placeholder is never searched for, whatever put it there.
  if (text == QLatin1String(kSearchPlaceholder)) return;
  if (text.trimmed().isEmpty()) {
    if (on_cleared_) on_cleared_();
    return;
  }
  if (on_search_) on_search_(text);
  // Whatever the handler did with the focus, the field takes it back, so typing goes on into it.
  setFocus();
}

void SearchField::focusInEvent(QFocusEvent* event) {
  if (text() == QLatin1String(kSearchPlaceholder)) {
    // Without the blocker, clear() would emit textChanged with empty text and call on_cleared_
    // each time the field gains the focus.
    const QSignalBlocker block(this);
    clear();
  }
  QLineEdit::focusInEvent(event);
}

void SearchField::focusOutEvent(QFocusEvent* event) {
  if (text().trimmed().isEmpty()) {
    {
      const QSignalBlocker block(this);
      setText(kSearchPlaceholder);
    }
    // The blocked setText reached no handler, so the call is made here. It runs on every focus
    // loss while the field is empty, even when emptying it already called on_cleared_.
    if (on_cleared_) on_cleared_();
  }
  QLineEdit::focusOutEvent(event);
}

void SetUpLibraryWindow(QWidget* window, const QString& title, const QString& font_family,
                        QSize minimum, const QWidget* opener) {
  // Qt deletes the window once it closes, so no caller may keep the pointer past that.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(title);
  window->setMinimumSize(minimum);
  if (!font_family.isEmpty()) {
    QFont f = window->font();
    f.setFamily(font_family);
    window->setFont(f);
  }
  PlaceOverOpener(window, opener);
}

void SetUpSongList(QTreeWidget* list) {
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setUniformRowHeights(true);
  // Without these two settings the last column would stretch to fill the view, and a section could
  // not be kept at width 0.
  list->header()->setStretchLastSection(false);
  list->header()->setMinimumSectionSize(0);
  QPalette palette = list->palette();
  // Copying the active highlight colours into the inactive group keeps the selected row looking
  // the same when the list loses the focus.
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  list->setPalette(palette);
}

void SelectAndShowRow(QTreeWidget* list, int row) {
  QTreeWidgetItem* item = list->topLevelItem(row);
  // topLevelItem gives nullptr for any row out of range, -1 included.
  if (item == nullptr) {
    list->clearSelection();
    list->scrollToTop();
    return;
  }
  list->setCurrentItem(item);
  list->scrollToItem(item, QAbstractItemView::PositionAtTop);
  list->setFocus();
}

int SelectedRow(const QTreeWidget* list) {
  const auto selected = list->selectedItems();
  // With SingleSelection at most one item is selected, so first() is the selection.
  return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.first());
}

}  // namespace tw
