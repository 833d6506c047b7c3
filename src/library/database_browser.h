#ifndef TUNEWRIGHT_LIBRARY_DATABASE_BROWSER_H_
#define TUNEWRIGHT_LIBRARY_DATABASE_BROWSER_H_

#include <functional>

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "library/record_editor_request.h"
#include "widgets/opener_lock.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tw {

class DataPaths;
class Dialogs;
class PreviewBar;
class PreviewSlot;
struct Databases;
struct Playlist;

// The window of the whole song library: list, search, order, preview, add, edit, delete.
class DatabaseBrowser : public QWidget {
 public:
  struct Services {
    Databases& databases;
    Dialogs& dialogs;
    const DataPaths& paths;
    const QString& music_folder;  // Path_audiofiles, ends with the separator
    PreviewSlot& preview;
    const Playlist& playlist;
    QString font_family;  // the interface font; empty: the toolkit's
    QIcon play_icon;
    QIcon stop_icon;
    // Opens the record editor over `opener`; nothing happens while none is given.
    std::function<void(QWidget* opener, const RecordEditorRequest&)> open_record_editor;
    // Called once when the window closes (resumes a mix that opening it paused).
    std::function<void()> on_closed;
  };

  // Builds, fills and shows the window over `opener`, which stays disabled until the window
  // is destroyed (it deletes itself on close).
  static DatabaseBrowser* Open(Services services, QWidget* opener);

  // The list the buttons work on: the search list while a search is shown, else the full one.
  QTreeWidget* CurrentList() const;
  QTreeWidget* FullList() const { return full_; }
  QTreeWidget* SearchList() const { return search_; }
  QLineEdit* SearchField() const { return search_field_; }
  QComboBox* OrderBox() const { return order_; }
  QLabel* RecordCount() const { return count_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* CloseButton() const { return close_; }
  PreviewBar* Preview() const { return preview_bar_; }
  bool SearchActive() const { return search_active_; }

  // The handlers of the buttons, for the tests as for the clicks.
  void AddSong();
  void EditSelected();
  void DeleteSelected();
  void PlaySelected();
  void StopPreview();
  // Runs the list query for `list` with the current search text and order.
  void FillSongList(QTreeWidget* list);
  // What the record editor calls after it saved song `id`: rewrites the song's rows, or
  // appends a new song to the full list and selects it.
  void ShowSavedSong(const QString& id);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  DatabaseBrowser(Services services, QWidget* opener);
  QTreeWidget* MakeList();
  void LayOut(bool first);
  void HideSearch();
  void SetCount(int64_t count);
  // The selected row's id of the current list; empty when none is (a message was shown).
  QString SelectedIdOrRefuse();
  bool ConfirmPlaylistSong(const QString& id);
  QString RelativeFileName(const QString& id);
  // The list row of song `id` as read from the database; empty when there is none.
  QStringList SongRow(const QString& id);

  Services services_;
  OpenerLock opener_lock_;
  QTreeWidget* full_;
  QTreeWidget* search_;
  QLabel* count_;
  QPushButton* add_;
  QPushButton* close_;
  QPushButton* edit_;
  QPushButton* delete_;
  QComboBox* order_;
  QLineEdit* search_field_;
  PreviewBar* preview_bar_;
  bool search_active_ = false;
  bool closing_by_button_ = false;
  // The size the constructor laid out; the narrow "Song" column comes with the first resize.
  QSize initial_size_;
  bool resized_ = false;
};

}  // namespace tw

#endif  // TUNEWRIGHT_LIBRARY_DATABASE_BROWSER_H_
