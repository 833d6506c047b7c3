/*
 * A window listing the songs of the song database, with buttons to add, edit and delete records,
 * an order box, a search field and a preview bar. Two lists share one place: the full list, and a
 * search list that is filled and raised over it while a search is active. CurrentList picks
 * whichever is shown, and playing, editing, deleting and reordering work on it. Adding and editing
 * go through the services' open_record_editor callback, and ShowSavedSong brings a saved record
 * into the lists. Closing by the close box saves the full list's selected row, which Open reads
 * back to select that row again.
 */
#include "library/database_browser.h"

#include <algorithm>
#include <utility>

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "audio/preview_slot.h"
#include "data/data_paths.h"
#include "data/databases.h"
#include "data/dialogs.h"
#include "data/ini_file.h"
#include "data/preferences.h"
#include "data/search_clause.h"
#include "data/sql_text.h"
#include "library/core/detect_tempo.h"
#include "library/core/song_file_checks.h"
#include "playlist/playlist_entry.h"
#include "playlist/playlist_files.h"
#include "widgets/preview_bar.h"
#include "widgets/song_list.h"

namespace tw {
namespace {

constexpr char kTitle[] = "Tunewright - Database";
constexpr char kNotAllowed[] = "Action not allowed";
constexpr char kGroup[] = "Database";
constexpr char kRowKey[] = "Row";
constexpr int kColumns = 8;
constexpr int kMinWidth = 550;
constexpr int kMinHeight = 345;

// "Cat.no." gives "catno", "BPM" gives "bpm"; "Order..." gives no clause.
QString OrderClause(const QString& order_text) {
  QString word = order_text;
  word.remove('.');
  word = word.toLower();
  // The order box's text becomes the column name itself, so each item must name a column of
  // `music` once its dots are dropped.
  return word == QLatin1String("order") ? QString() : " ORDER BY " + word;
}

// A 1500-pixel list gives the song column 540. At 1220 or below it stays 350.
int SongColumnWidth(int list_width) { return list_width > 1220 ? list_width - 960 : 350; }

// ListRow reads these columns by position: 0 id, 1 artist, 2 title, 8 bpm, 9 filename. The
// trailing space lets SongRow append its WHERE directly.
constexpr char kListColumns[] =
    "SELECT id, artist, title, label, catno, country, year, genre, bpm, filename FROM music ";

QStringList ListRow(const QueryResult& row) {
  const QString artist = row.ColumnText(1);
  const QString title = row.ColumnText(2);
  // A record whose artist and title are both blank or only spaces is shown by its file name, so a
  // stored "rock/a.mp3" shows "a.mp3".
  const QString song = artist.trimmed().isEmpty() && title.trimmed().isEmpty()
                           ? QFileInfo(row.ColumnText(9)).fileName()
                           : artist + " - " + title;
  // The filename is dropped and artist and title share one cell, which gives the eight columns
  // kColumns sets. The tempo is reformatted, so 95.3 reads "095.30".
  return {row.ColumnText(0), song,
          row.ColumnText(3), row.ColumnText(4),
          row.ColumnText(5), row.ColumnText(6),
          row.ColumnText(7), library::FormatTempo(row.ColumnFloat(8))};
}

}  // namespace

DatabaseBrowser* DatabaseBrowser::Open(Services services, QWidget* opener) {
  auto* browser = new DatabaseBrowser(std::move(services), opener);
  // The full list is filled before the saved row is selected, so the row index has items to point
  // at.
  browser->FillSongList(browser->full_);
  IniFile ini;
  ini.Load(browser->services_.paths.PreferencesFile());
  bool ok = false;
  // A stored value that does not read as a number falls back to the first row, as does a missing
  // one through the "0" default.
  const int row = ini.Value(kGroup, kRowKey, "0").toInt(&ok);
  SelectAndShowRow(browser->full_, ok ? row : 0);
  browser->show();
  return browser;
}

DatabaseBrowser::DatabaseBrowser(Services services, QWidget* opener)
    // No parent: Qt disables a disabled widget's child windows too, so a window owned by its
    // opener would lock itself with it.
    : QWidget(nullptr, Qt::Window), services_(std::move(services)), opener_lock_(opener) {
  SetUpLibraryWindow(this, kTitle, services_.font_family, {kMinWidth, kMinHeight}, opener);
  full_ = MakeList();
  search_ = MakeList();
  // The search list starts hidden and is shown only when FillSongList fills it.
  search_->hide();
  count_ = new QLabel("0 Records", this);
  count_->setAlignment(Qt::AlignCenter);
  add_ = new QPushButton("Add record", this);
  close_ = new QPushButton("Close", this);
  edit_ = new QPushButton("Edit", this);
  delete_ = new QPushButton("Delete", this);
  order_ = new QComboBox(this);
  order_->addItems(
      {"Order...", "Artist", "Title", "Label", "Cat.no.", "Country", "Year", "Genre", "BPM"});
  // Each change of the search text refills the search list. The other handler hides it and returns
  // the count to the full list.
  search_field_ = new tw::SearchField(
      this, [this](const QString&) { FillSongList(search_); }, [this] { HideSearch(); });
  preview_bar_ = new PreviewBar(services_.preview, services_.play_icon, services_.stop_icon, this);
  preview_bar_->SetPlayHandler([this] { PlaySelected(); });

  connect(add_, &QPushButton::clicked, this, &DatabaseBrowser::AddSong);
  connect(edit_, &QPushButton::clicked, this, &DatabaseBrowser::EditSelected);
  connect(delete_, &QPushButton::clicked, this, &DatabaseBrowser::DeleteSelected);
  connect(close_, &QPushButton::clicked, this, [this] {
    // Marks a close by the button, so closeEvent skips saving the selected row.
    closing_by_button_ = true;
    close();
  });
  connect(order_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    // Going back to the placeholder leaves the list as it is. Any other order stops the preview
    // and rebuilds the list on show.
    if (text == QLatin1String("Order...")) return;
    StopPreview();
    FillSongList(CurrentList());
  });
  // Only the full list is connected here. A change of its selection or a click on it stops a
  // playing preview.
  connect(full_, &QTreeWidget::itemSelectionChanged, this, &DatabaseBrowser::StopPreview);
  connect(full_, &QTreeWidget::itemClicked, this, &DatabaseBrowser::StopPreview);

  // Remembered so resizeEvent can tell the echo of this size from a real resize.
  initial_size_ = size();
  LayOut(true);
}

QTreeWidget* DatabaseBrowser::MakeList() {
  auto* list = new QTreeWidget(this);
  list->setColumnCount(kColumns);
  list->setHeaderLabels({"ID", "Song", "Label", "Cat.no.", "Country", "Year", "Genre", "BPM"});
  SetUpSongList(list);
  connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
  return list;
}

void DatabaseBrowser::LayOut(bool first) {
  const int w = width();
  const int h = height();
  count_->setGeometry(120, 15, std::max(0, w - 240), 30);
  add_->setGeometry(10, 10, 100, 30);
  close_->setGeometry(w - 110, 10, 100, 30);
  const int list_width = std::max(0, w - 20);
  for (QTreeWidget* list : {full_, search_}) {
    list->setGeometry(10, 50, list_width, std::max(0, h - 145));
    // Column 0, the id, has width 0: hidden, but still read through text(0) by every lookup by id.
    // The song column is 350 before the first resize and 250 after, unless the list is wider than
    // 1220.
    const int widths[kColumns] = {
        0,   list_width > 1220 ? SongColumnWidth(list_width) : (first ? 350 : 250),
        200, 100,
        100, 60,
        250, 60};
    for (int c = 0; c < kColumns; ++c) list->setColumnWidth(c, widths[c]);
  }
  edit_->setGeometry(10, h - 80, 80, 30);
  delete_->setGeometry(100, h - 80, 80, 30);
  order_->setGeometry(190, h - 80, 100, 30);
  search_field_->setGeometry(300, h - 80, std::max(0, w - 310), 30);
  preview_bar_->setGeometry(10, h - 40, list_width, 40);
}

void DatabaseBrowser::resizeEvent(QResizeEvent*) {
  // Showing the window delivers the constructor's own size once more.
  if (!resized_ && size() == initial_size_) return;
  // Once a real resize has come, every later one lays out, even one back to the first size.
  resized_ = true;
  LayOut(false);
}

QTreeWidget* DatabaseBrowser::CurrentList() const { return search_active_ ? search_ : full_; }

void DatabaseBrowser::SetCount(int64_t count) {
  count_->setText(QString::number(count) + " Records");
}

void DatabaseBrowser::FillSongList(QTreeWidget* list) {
  const QString where = SearchWhereClause(search_field_->text(), SongSearchColumns());
  const QString sql = kListColumns + where + OrderClause(order_->currentText());
  // Signals stay blocked to the end of the method, so neither the clearing, the new items nor the
  // first row's selection fire the preview-stop handlers.
  const QSignalBlocker block(list);
  list->clear();
  QList<QTreeWidgetItem*> items;
  QueryResult rows = services_.databases.song_database.Query(sql);
  while (rows.NextRow()) items << new QTreeWidgetItem(ListRow(rows));
  list->addTopLevelItems(items);
  SetCount(items.size());
  SelectAndShowRow(list, 0);
  // Filling the search list is what makes a search active. Filling the full list leaves an active
  // search in place.
  if (list == search_) {
    search_->show();
    search_->raise();
    search_active_ = true;
  }
}

QStringList DatabaseBrowser::SongRow(const QString& id) {
  QueryResult row = services_.databases.song_database.Query(QString(kListColumns) + "WHERE id='" +
                                                            EscapeQuotes(id) + "' LIMIT 1");
  // An empty list when no record has the id, which ShowSavedSong takes as nothing to show.
  return row.NextRow() ? ListRow(row) : QStringList();
}

void DatabaseBrowser::ShowSavedSong(const QString& id) {
  const QStringList values = SongRow(id);
  if (values.isEmpty()) return;
  bool found = false;
  for (QTreeWidget* list : {full_, search_}) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = list->topLevelItem(i);
      // Both lists are searched, so a record edited during a search is updated in the search list
      // and in the full list beneath it.
      if (item->text(0) != id) continue;
      for (int c = 0; c < kColumns; ++c) item->setText(c, values[c]);
      found = true;
    }
  }
  // An id found in neither list, as after Add record, is appended to the full list only and
  // selected there. The count changes only when the full list is the one on show.
  if (found) return;
  full_->addTopLevelItem(new QTreeWidgetItem(values));
  SelectAndShowRow(full_, full_->topLevelItemCount() - 1);
  if (!search_active_) SetCount(full_->topLevelItemCount());
}

void DatabaseBrowser::HideSearch() {
  search_->hide();
  search_active_ = false;
  SetCount(full_->topLevelItemCount());
}

void DatabaseBrowser::StopPreview() { preview_bar_->Stop(); }

QString DatabaseBrowser::RelativeFileName(const QString& id) {
  // Stored names may hold either separator; the mix joins them the same way.
  return NativePath(services_.databases.song_database.LookupText(
      "SELECT filename FROM music WHERE id='" + EscapeQuotes(id) + "' LIMIT 1"));
}

void DatabaseBrowser::PlaySelected() {
  QTreeWidget* list = CurrentList();
  if (list->topLevelItemCount() == 0) {
    services_.dialogs.Message(kNotAllowed, "The database is empty.", DialogIcon::kError);
    return;
  }
  StopPreview();
  const int row = SelectedRow(list);
  // No selected row (right after a delete): nothing to play, as with any other missing file.
  const QString relative = row < 0 ? QString() : RelativeFileName(list->topLevelItem(row)->text(0));
  const QString path = services_.music_folder + relative;
  // An id without a stored name and a name whose file is gone or is not a regular file get the
  // same message.
  if (relative.isEmpty() || !QFileInfo(path).isFile()) {
    services_.dialogs.Message(kNotAllowed, "The file does not exist.", DialogIcon::kError);
    return;
  }
  // The bar starts only when the preview accepted the file.
  if (services_.preview.Play(path)) preview_bar_->Start();
}

QString DatabaseBrowser::SelectedIdOrRefuse() {
  QTreeWidget* list = CurrentList();
  const int row = SelectedRow(list);
  // An empty list and a list with no selection both refuse with the same warning. Callers take the
  // empty id as the end of the action.
  if (list->topLevelItemCount() == 0 || row < 0) {
    services_.dialogs.Message(kNotAllowed, "Nothing selected", DialogIcon::kWarning);
    return {};
  }
  return list->topLevelItem(row)->text(0);
}

bool DatabaseBrowser::ConfirmPlaylistSong(const QString& id) {
  const auto& entries = services_.playlist.entries;
  // Asks only when the id matches an entry of the current playlist, and then returns true only for
  // a Yes.
  const bool in_playlist = std::any_of(entries.begin(), entries.end(),
                                       [&](const PlaylistEntry& e) { return e.id == id; });
  if (!in_playlist) return true;
  return services_.dialogs.Message("Warning",
                                   "This song is in the current playlist. Adjustments can cause "
                                   "errors in the current mix.\nDo you want to continue?",
                                   DialogIcon::kWarning,
                                   DialogButtons::kYesNo) == DialogAnswer::kYes;
}

void DatabaseBrowser::AddSong() {
  const std::optional<library::SongToAdd> song = library::ChooseSongToAdd(
      services_.databases.song_database, services_.dialogs, services_.music_folder);
  if (!song) return;
  StopPreview();
  RecordEditorRequest request;
  request.mode = RecordEditorRequest::Mode::kAdd;
  request.absolute_path = song->absolute_path;
  request.file_name = song->file_name;
  request.tempo = song->tempo;
  // Without a handler set, the chosen file goes no further than its tempo measurement.
  if (services_.open_record_editor) services_.open_record_editor(this, request);
}

void DatabaseBrowser::EditSelected() {
  const QString id = SelectedIdOrRefuse();
  if (id.isEmpty() || !ConfirmPlaylistSong(id)) return;
  const QString relative = RelativeFileName(id);
  StopPreview();
  RecordEditorRequest request;
  request.mode = RecordEditorRequest::Mode::kEdit;
  request.id = id;
  // The stored name is appended to the music folder as text, as the preview does.
  request.absolute_path = services_.music_folder + relative;
  request.file_name = QFileInfo(relative).fileName();
  if (services_.open_record_editor) services_.open_record_editor(this, request);
}

void DatabaseBrowser::DeleteSelected() {
  const QString id = SelectedIdOrRefuse();
  if (id.isEmpty() || !ConfirmPlaylistSong(id)) return;
  QTreeWidget* list = CurrentList();
  // SelectedIdOrRefuse returned an id only for a selected row, so this finds that row's item.
  QTreeWidgetItem* item = list->topLevelItem(SelectedRow(list));
  const QString question = "Are you sure you want to delete " + item->text(1).toUpper() + " - " +
                           item->text(2).toUpper() + " from the database?";
  if (services_.dialogs.Message("Delete record", question, DialogIcon::kQuestion,
                                DialogButtons::kYesNo) != DialogAnswer::kYes) {
    return;
  }
  StopPreview();
  const QString relative = RelativeFileName(id);
  const QString file = QFileInfo(relative).fileName();
  // The stored name without its file name, appended to the music folder, gives the file's folder:
  // "rock/a.mp3" gives the music folder plus "rock/". With it the catalogue row of the same file
  // is found and marked as no longer added.
  const QString folder = services_.music_folder + relative.left(relative.size() - file.size());
  Database& songs = services_.databases.song_database;
  songs.Execute("DELETE FROM music WHERE id='" + EscapeQuotes(id) + "'");
  services_.databases.file_catalogue.Execute("UPDATE files SET added='No' WHERE file='" +
                                             EscapeQuotes(file) + "' AND folder='" +
                                             EscapeQuotes(folder) + "'");
  {
    // Blocked so that removing the item does not fire the selection handlers.
    const QSignalBlocker block(list);
    delete item;
  }
  // The count is read from the database, not the list, so it shows all records even while the
  // search list is on show.
  SetCount(songs.LookupInteger("SELECT COUNT(id) FROM music"));
}

void DatabaseBrowser::closeEvent(QCloseEvent* event) {
  // The close box waits while a window opened from here (the record editor) is open.
  if (!isEnabled()) {
    event->ignore();
    return;
  }
  StopPreview();
  // Only a close by the close box saves the full list's selected row, the one Open restores; the
  // Close button skips it.
  if (!closing_by_button_) {
    if (std::optional<PreferencesWriter> writer = OpenPreferencesFile(services_.paths)) {
      writer->SelectGroup(kGroup);
      writer->WriteInteger(kRowKey, SelectedRow(full_));
      writer->Close();
    }
  }
  // Hides the search list and returns the count to the full list before the window goes.
  HideSearch();
  // Releases opener_lock_, which the constructor took on the opener.
  opener_lock_.Release();
  event->accept();
  // on_closed is swapped out before it runs, so it is called at most once even if closeEvent comes
  // again.
  if (std::function<void()> closed = std::exchange(services_.on_closed, {})) closed();
}

}  // namespace tw
