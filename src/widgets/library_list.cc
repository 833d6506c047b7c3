#include "widgets/library_list.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "data/search_clause.h"

namespace tw {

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
  QPalette palette = list->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  list->setPalette(palette);
  return list;
}

bool ApplySearchFieldFocus(QLineEdit* field, const QEvent* event) {
  if (event->type() == QEvent::FocusIn && field->text() == QLatin1String(kSearchPlaceholder)) {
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
