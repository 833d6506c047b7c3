#ifndef TUNEWRIGHT_LIBRARY_MUSIC_LIBRARY_WINDOW_H_
#define TUNEWRIGHT_LIBRARY_MUSIC_LIBRARY_WINDOW_H_

#include <functional>
#include <memory>

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "library/core/scan_folder.h"
#include "library/record_editor_request.h"
#include "library/scan_progress_window.h"
#include "widgets/opener_lock.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace tw {

class Dialogs;
class PreviewBar;
class PreviewSlot;
struct Databases;

// The catalogue of the audio files below the music folder: list, search, order, preview,
// delete, clear, the folder scan, and "Add to database" into the record editor.
class MusicLibraryWindow : public QWidget {
 public:
  struct Services {
    Databases& databases;
    Dialogs& dialogs;
    const QString& music_folder;  // Path_audiofiles, ends with the separator
    PreviewSlot& preview;
    QString font_family;  // the interface font; empty: the toolkit's
    QIcon play_icon;
    QIcon stop_icon;
    // Opens the record editor over `opener`; nothing happens while none is given.
    std::function<void(QWidget* opener, const RecordEditorRequest&)> open_record_editor;
    // Called once when the window closes (resumes a mix that opening it paused).
    std::function<void()> on_closed;
    // The scan's tempo threads; 0: one per core.
    int tempo_threads = 0;
  };

  // Builds, fills and shows the window over `opener`, which stays disabled until the window
  // is destroyed (it deletes itself on close).
  static MusicLibraryWindow* Open(Services services, QWidget* opener);
  ~MusicLibraryWindow() override;

  // The list the buttons work on: the search list while a search is shown, else the full one.
  QTreeWidget* CurrentList() const;
  QTreeWidget* FullList() const { return full_; }
  QTreeWidget* SearchList() const { return search_; }
  QLineEdit* SearchField() const { return search_field_; }
  QComboBox* OrderBox() const { return order_; }
  QPushButton* AddFolderButton() const { return add_folder_; }
  QPushButton* ClearButton() const { return clear_; }
  QPushButton* CloseButton() const { return close_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* AddToDatabaseButton() const { return add_to_database_; }
  PreviewBar* Preview() const { return preview_bar_; }
  bool SearchActive() const { return search_active_; }
  // The running scan (null when none runs) and its progress window (null when closed).
  library::ScanFolder* Scan() const { return scan_.get(); }
  ScanProgressWindow* Progress() const { return progress_; }

  // The handlers of the buttons, for the tests as for the clicks.
  void AddFolder();
  void ClearList();
  void DeleteSelected();
  void AddSelectedToDatabase();
  void PlaySelected();
  void StopPreview();
  // Cancel and the close requests during a scan: stops the scan, closes the progress window
  // and gives this window back; rows the scan still stores arrive with the next ticks.
  void CancelScan();
  // Runs the list query for `list` with the current search text and order.
  void FillFileList(QTreeWidget* list);
  // What the scan timer does: shows the scan's new rows and progress; ends the scan's display
  // once it has finished. Tests call it after ScanFolder::Wait.
  void Tick();
  // What the record editor calls once it stored the file at `absolute_path` as a song.
  void MarkAdded(const QString& absolute_path);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  MusicLibraryWindow(Services services, QWidget* opener);
  QTreeWidget* MakeList();
  void LayOut();
  void HideSearch();
  void EndScanDisplay();
  // The selected row of the current list, or null after the "Nothing selected" message.
  QTreeWidgetItem* SelectedOrRefuse(const QString& refusal);

  Services services_;
  OpenerLock opener_lock_;
  QTreeWidget* full_;
  QTreeWidget* search_;
  QPushButton* add_folder_;
  QPushButton* clear_;
  QPushButton* close_;
  QPushButton* delete_;
  QPushButton* add_to_database_;
  QComboBox* order_;
  QLineEdit* search_field_;
  PreviewBar* preview_bar_;
  QTimer* scan_timer_;
  std::unique_ptr<library::ScanFolder> scan_;
  QPointer<ScanProgressWindow> progress_;
  bool search_active_ = false;
};

}  // namespace tw

#endif  // TUNEWRIGHT_LIBRARY_MUSIC_LIBRARY_WINDOW_H_
