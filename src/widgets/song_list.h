#ifndef TUNEWRIGHT_WIDGETS_SONG_LIST_H_
#define TUNEWRIGHT_WIDGETS_SONG_LIST_H_

#include <functional>

#include <QLineEdit>
#include <QSize>
#include <QString>

class QTreeWidget;

namespace tw {

// The "Search..." field under a song list: the placeholder text goes when the field gains the
// focus and comes back when the field is left empty. Every text typed that is not empty after
// trimming goes to the search handler, and the field keeps the focus; an emptied field, or one
// left empty, goes to the cleared handler (the window shows its full list again).
class SearchField : public QLineEdit {
 public:
  SearchField(QWidget* parent, std::function<void(const QString&)> on_search,
              std::function<void()> on_cleared);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void TextChanged(const QString& text);

  std::function<void(const QString&)> on_search_;
  std::function<void()> on_cleared_;
};

// What every library window is: deleted on close, with its title, the interface font (when
// one is given), at least `minimum` in size, and placed over its opener (PlaceOverOpener).
void SetUpLibraryWindow(QWidget* window, const QString& title, const QString& font_family,
                        QSize minimum, const QWidget* opener);

// Sets up a song list: one full row selected at a time, fixed column widths (a width of 0
// hides a column), and a selection that stays visible when the list loses the focus.
void SetUpSongList(QTreeWidget* list);

// Selects a row, scrolls it to the top and gives the list the focus; a row that does not exist
// (-1) leaves no row selected and the list scrolled to its first row.
void SelectAndShowRow(QTreeWidget* list, int row);
// The selected row, -1 when none is.
int SelectedRow(const QTreeWidget* list);

}  // namespace tw

#endif  // TUNEWRIGHT_WIDGETS_SONG_LIST_H_
