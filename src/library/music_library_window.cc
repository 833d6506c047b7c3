/*
 * Keeps the catalogue of audio files from the `files` table in a four-column list and acts on the
 * selected row of whichever list is current. A search fills a second list laid over the full one;
 * deletions and the "Yes" mark go to both lists so they agree. A folder scan runs in a ScanFolder
 * object while this window is disabled, and a 50 ms timer pulls its reports into the full list and
 * the progress window. The scan object is released once it reports finished, on close, or on
 * destruction. Storing a file as a song goes through the open_record_editor callback, which later
 * calls MarkAdded.
 */
#include "library/music_library_window.h"

#include <algorithm>
#include <utility>

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include "audio/preview_slot.h"
#include "data/databases.h"
#include "data/dialogs.h"
#include "data/search_clause.h"
#include "data/sql_text.h"
#include "library/core/music_library_rules.h"
#include "library/scan_progress_window.h"
#include "widgets/preview_bar.h"
#include "widgets/song_list.h"

namespace tw {
namespace {

constexpr char kTitle[] = "Tunewright - Music library";
constexpr char kNotAllowed[] = "Action not allowed";
// At this minimum size LayOut gives each list 530 by 200 pixels and the File and Folder columns
// 205 pixels each.
constexpr int kMinWidth = 550;
constexpr int kMinHeight = 345;
// How often the window looks at a running scan: rows appear a few times a second at most, so
// this only bounds how late they show.
constexpr int kScanTickMs = 50;

// The order of the header labels in MakeList and of MakeRow's arguments; the queries return their
// columns in other orders, which each caller maps.
enum Column { kAdded = 0, kTempo = 1, kFile = 2, kFolder = 3 };

// Joins the two columns as they are, with no separator added between them.
QString AbsolutePath(const QTreeWidgetItem* item) {
  return item->text(kFolder) + item->text(kFile);
}

// The item has no tree until addTopLevelItems takes it over.
QTreeWidgetItem* MakeRow(const QString& added, const QString& tempo, const QString& file,
                         const QString& folder) {
  return new QTreeWidgetItem(QStringList{added, tempo, file, folder});
}

}  // namespace

// The first fill uses its own fixed query ordered by id, so neither the order box nor the search
// text affects it.
MusicLibraryWindow* MusicLibraryWindow::Open(Services services, QWidget* opener) {
  auto* window = new MusicLibraryWindow(std::move(services), opener);
  QList<QTreeWidgetItem*> items;
  QueryResult rows = window->services_.databases.file_catalogue.Query(
      "SELECT id, bpm, file, folder, added FROM files ORDER BY id");
  while (rows.NextRow()) {
    // The query returns id, bpm, file, folder, added: column 4 goes into Added, and column 1 goes
    // through CatalogueTempoText; id only sets the order.
    items << MakeRow(rows.ColumnText(4), library::CatalogueTempoText(rows.ColumnText(1)),
                     rows.ColumnText(2), rows.ColumnText(3));
  }
  {
    // The rows are added in one call with the list's signals blocked, so no selection signal
    // reaches StopPreview during the fill.
    const QSignalBlocker block(window->full_);
    window->full_->addTopLevelItems(items);
  }
  window->show();
  return window;
}

MusicLibraryWindow::MusicLibraryWindow(Services services, QWidget* opener)
    // No parent: Qt disables a disabled widget's child windows too, so a window owned by its
    // opener would lock itself with it.
    : QWidget(nullptr, Qt::Window), services_(std::move(services)), opener_lock_(opener) {
  SetUpLibraryWindow(this, kTitle, services_.font_family, {kMinWidth, kMinHeight}, opener);
  full_ = MakeList();
  // The search list has the same geometry as the full list; it stays hidden until FillFileList
  // fills it, and then it covers the full list.
  search_ = MakeList();
  search_->hide();
  add_folder_ = new QPushButton("Add folder", this);
  clear_ = new QPushButton("Clear list", this);
  close_ = new QPushButton("Close", this);
  delete_ = new QPushButton("Delete from list", this);
  order_ = new QComboBox(this);
  // Index 0 is only a prompt, and the change handler ignores it; the other texts go to
  // FileListQuery unchanged.
  order_->addItems({"Order...", "Added", "BPM", "File", "Folder"});
  add_to_database_ = new QPushButton("Add to database", this);
  // The first callback ignores its argument: FillFileList reads the field's current text itself.
  search_field_ = new tw::SearchField(
      this, [this](const QString&) { FillFileList(search_); }, [this] { HideSearch(); });
  preview_bar_ = new PreviewBar(services_.preview, services_.play_icon, services_.stop_icon, this);
  preview_bar_->SetPlayHandler([this] { PlaySelected(); });
  // Only AddFolder starts this timer; Tick stops it when the scan reports finished, and closeEvent
  // stops it too.
  scan_timer_ = new QTimer(this);
  scan_timer_->setInterval(kScanTickMs);
  connect(scan_timer_, &QTimer::timeout, this, &MusicLibraryWindow::Tick);

  connect(add_folder_, &QPushButton::clicked, this, &MusicLibraryWindow::AddFolder);
  connect(clear_, &QPushButton::clicked, this, &MusicLibraryWindow::ClearList);
  // The button goes through closeEvent, so during a scan it cancels the scan, just as the close
  // box does.
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  connect(delete_, &QPushButton::clicked, this, &MusicLibraryWindow::DeleteSelected);
  connect(add_to_database_, &QPushButton::clicked, this,
          &MusicLibraryWindow::AddSelectedToDatabase);
  // Re-runs whichever list is current, so a shown search is redone in the new order and the hidden
  // full list keeps its order.
  connect(order_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (text == QLatin1String("Order...")) return;
    StopPreview();
    FillFileList(CurrentList());
  });
  connect(full_, &QTreeWidget::itemSelectionChanged, this, &MusicLibraryWindow::StopPreview);
  connect(full_, &QTreeWidget::itemClicked, this, &MusicLibraryWindow::StopPreview);

  // Uses the size SetUpLibraryWindow left; every later size comes through resizeEvent.
  LayOut();
}

MusicLibraryWindow::~MusicLibraryWindow() {
  // The worker writes to the catalogue until it has stopped.
  scan_.reset();
  // The progress window has no parent, so it is not destroyed with this one; the QPointer is null
  // once the window is gone, and then this does nothing.
  delete progress_.data();
}

QTreeWidget* MusicLibraryWindow::MakeList() {
  auto* list = new QTreeWidget(this);
  list->setColumnCount(4);
  list->setHeaderLabels({"Added", "BPM", "File", "Folder"});
  SetUpSongList(list);
  // Double-clicking goes through AddSelectedToDatabase, which reads the selection of
  // CurrentList().
  connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelectedToDatabase(); });
  return list;
}

// Sets fixed pixel geometry from the window size. For example, at 800 by 600 the lists are 780 by
// 455 and the name columns are (780 - 120) / 2 = 330 each. The std::max calls keep sizes at zero
// or more.
void MusicLibraryWindow::LayOut() {
  const int w = width();
  const int h = height();
  add_folder_->setGeometry(15, 10, 110, 30);
  clear_->setGeometry(135, 10, 110, 30);
  close_->setGeometry(w - 110, 10, 100, 30);
  const int list_width = std::max(0, w - 20);
  const int name_width = std::max(0, (list_width - 120) / 2);
  // Both lists get the same geometry and column widths, so the search list exactly covers the full
  // one.
  for (QTreeWidget* list : {full_, search_}) {
    list->setGeometry(10, 50, list_width, std::max(0, h - 145));
    list->setColumnWidth(kAdded, 60);
    list->setColumnWidth(kTempo, 60);
    list->setColumnWidth(kFile, name_width);
    list->setColumnWidth(kFolder, name_width);
  }
  delete_->setGeometry(15, h - 85, 130, 30);
  order_->setGeometry(155, h - 85, 110, 30);
  add_to_database_->setGeometry(275, h - 85, 130, 30);
  search_field_->setGeometry(415, h - 85, std::max(0, w - 425), 30);
  preview_bar_->setGeometry(10, h - 45, list_width, 40);
}

void MusicLibraryWindow::resizeEvent(QResizeEvent*) { LayOut(); }

QTreeWidget* MusicLibraryWindow::CurrentList() const { return search_active_ ? search_ : full_; }

// Fills either list from the same query; the columns come back as bpm, file, folder, added.
// Filling the full list does not hide a shown search.
void MusicLibraryWindow::FillFileList(QTreeWidget* list) {
  StopPreview();
  // The blocker covers both the clear and the refill.
  const QSignalBlocker block(list);
  list->clear();
  QList<QTreeWidgetItem*> items;
  QueryResult rows = services_.databases.file_catalogue.Query(
      library::FileListQuery(search_field_->text(), order_->currentText()));
  while (rows.NextRow()) {
    items << MakeRow(rows.ColumnText(3), library::CatalogueTempoText(rows.ColumnText(0)),
                     rows.ColumnText(1), rows.ColumnText(2));
  }
  list->addTopLevelItems(items);
  if (list == search_) {
    search_->show();
    // Raising is needed because both lists sit at the same place.
    search_->raise();
    search_active_ = true;
  }
}

// The search rows stay in place until the next search refills the list.
void MusicLibraryWindow::HideSearch() {
  search_->hide();
  search_active_ = false;
}

void MusicLibraryWindow::StopPreview() { preview_bar_->Stop(); }

QTreeWidgetItem* MusicLibraryWindow::SelectedOrRefuse(const QString& refusal) {
  QTreeWidget* list = CurrentList();
  const int row = SelectedRow(list);
  // An empty list and a missing selection both give the warning and null.
  if (list->topLevelItemCount() == 0 || row < 0) {
    services_.dialogs.Message(kNotAllowed, refusal, DialogIcon::kWarning);
    return nullptr;
  }
  return list->topLevelItem(row);
}

void MusicLibraryWindow::PlaySelected() {
  // Checked before the selection, so an empty current list, including a search with no hits, gets
  // this error instead of "Nothing selected".
  if (CurrentList()->topLevelItemCount() == 0) {
    services_.dialogs.Message(kNotAllowed, "The music library is empty.", DialogIcon::kError);
    return;
  }
  const QTreeWidgetItem* item = SelectedOrRefuse("Nothing selected");
  if (item == nullptr) return;
  const QString path = AbsolutePath(item);
  // False both for a missing path and for a directory.
  if (!QFileInfo(path).isFile()) {
    services_.dialogs.Message("File loading error",
                              "The file " + item->text(kFile) + " does not exist.",
                              DialogIcon::kError);
    return;
  }
  StopPreview();
  // The bar starts only when Play reports success; after a failure the bar stays stopped.
  if (services_.preview.Play(path)) preview_bar_->Start();
}

void MusicLibraryWindow::DeleteSelected() {
  QTreeWidgetItem* item = SelectedOrRefuse("Nothing selected");
  if (item == nullptr) return;
  const QString file = item->text(kFile);
  const QString folder = item->text(kFolder);
  if (services_.dialogs.Message(
          "Delete file", "Are you sure you want to delete " + file + " from the music library?",
          DialogIcon::kQuestion, DialogButtons::kYesNo) != DialogAnswer::kYes) {
    return;
  }
  StopPreview();
  // Removes only the catalogue row matched by file and folder, with quotes escaped; the file on
  // disk is not touched here.
  services_.databases.file_catalogue.Execute("DELETE FROM files WHERE file='" + EscapeQuotes(file) +
                                             "' AND folder='" + EscapeQuotes(folder) + "'");
  // The row goes from both lists, so the full list does not show it after the search.
  for (QTreeWidget* list : {full_, search_}) {
    const QSignalBlocker block(list);
    // The loop runs backwards because deleting an item removes it from its tree and would shift
    // the indices still to be visited.
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
      const QTreeWidgetItem* row = list->topLevelItem(i);
      if (row->text(kFile) == file && row->text(kFolder) == folder) delete row;
    }
  }
}

void MusicLibraryWindow::ClearList() {
  // Checks the full list rather than the current one, so a search with no hits does not block
  // clearing.
  if (full_->topLevelItemCount() == 0) {
    services_.dialogs.Message(kNotAllowed, "Music library is empty.", DialogIcon::kError);
    return;
  }
  if (services_.dialogs.Message("Warning", "Are you sure you want to clear the music library?",
                                DialogIcon::kWarning,
                                DialogButtons::kYesNo) != DialogAnswer::kYes) {
    return;
  }
  StopPreview();
  services_.databases.file_catalogue.Execute("DELETE FROM files");
  {
    const QSignalBlocker block(full_);
    full_->clear();
  }
  {
    // With its signals blocked, the field emits no change that would run a new search.
    const QSignalBlocker block(search_field_);
    search_field_->clear();
  }
  HideSearch();
}

void MusicLibraryWindow::AddSelectedToDatabase() {
  const QTreeWidgetItem* item = SelectedOrRefuse("Nothing selected.");
  if (item == nullptr) return;
  // "Yes" in Added marks a file already stored as a song; MarkAdded sets this mark.
  if (item->text(kAdded) == QLatin1String("Yes")) {
    services_.dialogs.Message(kNotAllowed, "Record exists in database.", DialogIcon::kWarning);
    return;
  }
  StopPreview();
  // Add mode leaves `id` empty; the path, name and tempo text come from the row as shown.
  RecordEditorRequest request;
  request.mode = RecordEditorRequest::Mode::kAdd;
  request.absolute_path = AbsolutePath(item);
  request.file_name = item->text(kFile);
  request.tempo = item->text(kTempo);
  if (services_.open_record_editor) services_.open_record_editor(this, request);
}

void MusicLibraryWindow::MarkAdded(const QString& absolute_path) {
  for (QTreeWidget* list : {full_, search_}) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = list->topLevelItem(i);
      // Every row in either list whose joined path matches is marked.
      if (AbsolutePath(row) == absolute_path) row->setText(kAdded, "Yes");
    }
  }
}

void MusicLibraryWindow::AddFolder() {
  // Waiting and then ticking moves the previous scan's last rows into the list before a new scan
  // replaces it.
  if (scan_) {
    // A cancelled scan may still be storing its file in hand: a moment, then its row shows.
    scan_->Wait();
    Tick();
  }
  if (services_.music_folder.isEmpty()) {
    services_.dialogs.Message(library::kAddFolderErrorTitle, library::kNoMusicFolderText,
                              DialogIcon::kError);
    return;
  }
  // Absolute, ending with "/": what the scan stores and the chosen folder must begin with.
  const QString music_folder =
      library::AbsoluteMusicFolder(services_.music_folder, QDir::currentPath());
  const QString chosen = services_.dialogs.FolderRequester("Choose a folder", music_folder);
  // An empty answer means the folder dialog was cancelled.
  if (chosen.isEmpty()) return;
  const QString folder = QDir::cleanPath(chosen);
  // A non-empty text is the reason the folder is refused, and it is shown as is.
  const QString refusal = library::ScanFolderRefusal(music_folder, folder);
  if (!refusal.isEmpty()) {
    services_.dialogs.Message(library::kAddFolderErrorTitle, refusal, DialogIcon::kError);
    return;
  }
  StopPreview();
  // The window is disabled while the scan runs; closeEvent sees progress_ and cancels the scan
  // instead of closing.
  setEnabled(false);
  // The progress window's Cancel button and close box both call CancelScan.
  progress_ = new ScanProgressWindow(this, [this] { CancelScan(); });
  progress_->show();
  scan_ = std::make_unique<library::ScanFolder>(services_.databases.file_catalogue,
                                                services_.databases.song_database, music_folder,
                                                folder, services_.tempo_threads);
  scan_timer_->start();
}

void MusicLibraryWindow::CancelScan() {
  // Cancel does not wait: scan_ is kept, so the timer keeps taking rows until the scan reports
  // finished.
  if (scan_) scan_->Cancel();
  EndScanDisplay();
}

void MusicLibraryWindow::EndScanDisplay() {
  if (progress_) {
    progress_->hide();
    // Later: the Cancel button that called here is the window's child.
    progress_->deleteLater();
    progress_ = nullptr;
  }
  // The window is re-enabled even when no progress window was open.
  setEnabled(true);
}

void MusicLibraryWindow::Tick() {
  if (!scan_) return;
  const library::ScanReport report = scan_->TakeReport();
  // New rows go only into the full list, at its end, and the list scrolls to the last one; a shown
  // search is not updated.
  if (!report.rows.empty()) {
    QList<QTreeWidgetItem*> items;
    for (const library::ScannedFile& row : report.rows) {
      items << MakeRow(row.added, row.tempo, row.file, row.folder);
    }
    const QSignalBlocker block(full_);
    full_->addTopLevelItems(items);
    full_->scrollToItem(items.last());
  }
  if (progress_ && !report.status.isEmpty()) progress_->SetText(report.status);
  if (!report.finished) return;
  scan_timer_->stop();
  scan_.reset();
  // After a cancel the progress window is already gone, so only a scan that ends on its own closes
  // the display here.
  if (progress_) EndScanDisplay();
}

void MusicLibraryWindow::closeEvent(QCloseEvent* event) {
  // A close request during a scan stops the scan, not the window.
  if (progress_) {
    event->ignore();
    CancelScan();
    return;
  }
  // The close box waits while a window opened from here (the record editor) is open.
  if (!isEnabled()) {
    event->ignore();
    return;
  }
  // The timer stops and the scan is released before the window goes, so nothing ticks into a
  // closing window.
  scan_timer_->stop();
  scan_.reset();
  StopPreview();
  HideSearch();
  opener_lock_.Release();
  event->accept();
  // std::exchange empties the callback first, so even a repeated close runs it at most once.
  if (std::function<void()> closed = std::exchange(services_.on_closed, {})) closed();
}

}  // namespace tw
