#ifndef TUNEWRIGHT_WIDGETS_LIBRARY_LIST_H_
#define TUNEWRIGHT_WIDGETS_LIBRARY_LIST_H_

#include <QSize>
#include <QString>
#include <QStringList>

class QEvent;
class QLineEdit;
class QTreeWidget;
class QWidget;

namespace tw {

// What every library window is: deleted on close, with its title, the interface font (when
// one is given), at least `minimum` in size, and placed 40 pixels right of and below its
// opener with the opener's size (1000 x 700 without one).
void SetUpLibraryWindow(QWidget* window, const QString& title, const QString& font_family,
                        QSize minimum, const QWidget* opener);

// A list of a library window (the database browser, the music library): one selected row,
// whole rows, the selection still shown when the list loses the focus.
QTreeWidget* MakeLibraryList(QWidget* parent, const QStringList& headers);

// The "Search..." rule of a library window's search field, for the window's event filter:
// the placeholder goes when the field gains the focus and comes back when it loses the focus
// with nothing typed. True in that second case: the window then hides its search list.
bool ApplySearchFieldFocus(QLineEdit* field, const QEvent* event);

}  // namespace tw

#endif  // TUNEWRIGHT_WIDGETS_LIBRARY_LIST_H_
