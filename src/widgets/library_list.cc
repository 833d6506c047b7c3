/*
 * Setup helpers shared by library windows. They cover window size, placement and font; list
 * selection and palette; and the placeholder text of the search field, which the window's event
 * filter drives on focus changes.
 */
#include "widgets/library_list.h"

#include <algorithm>

#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "data/search_clause.h"

namespace tw {

void SetUpLibraryWindow(QWidget* window, const QString& title, const QString& font_family,
                        QSize minimum, const QWidget* opener) {
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(title);
  window->setMinimumSize(minimum);
  if (!font_family.isEmpty()) {
    QFont f = window->font();
    f.setFamily(font_family);
    window->setFont(f);
  }
  // Example: an opener at (100, 50) sized 800 x 600, with a minimum of 900 x 500, puts the window
  // at (140, 90) sized 900 x 600.
  if (opener != nullptr) {
    const QRect frame = opener->geometry();
    window->setGeometry(frame.x() + 40, frame.y() + 40, std::max(frame.width(), minimum.width()),
                        std::max(frame.height(), minimum.height()));
  } else {
    window->resize(1000, 700);
  }
}

QTreeWidget* MakeLibraryList(QWidget* parent, const QStringList& headers) {
  auto* list = new QTreeWidget(parent);
  list->setColumnCount(static_cast<int>(headers.size()));
  list->setHeaderLabels(headers);
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setUniformRowHeights(true);
  list->header()->setStretchLastSection(false);
  list->header()->setMinimumSectionSize(0);
  // Copying the active highlight colours into the inactive group keeps the selected row looking
  // the same after the list loses the focus.
  QPalette palette = list->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  list->setPalette(palette);
  return list;
}

bool ApplySearchFieldFocus(QLineEdit* field, const QEvent* event) {
  // Only the exact placeholder text is cleared; anything else typed stays when the field gains the
  // focus.
  if (event->type() == QEvent::FocusIn && field->text() == QLatin1String(kSearchPlaceholder)) {
    // While the blocker lives the field emits no signals, so this clearing does not reach
    // textChanged handlers as if the user had typed.
    const QSignalBlocker block(field);
    field->clear();
  } else if (event->type() == QEvent::FocusOut && field->text().trimmed().isEmpty()) {
    const QSignalBlocker block(field);
    field->setText(kSearchPlaceholder);
    return true;
  }
  return false;
}

}  // namespace tw
