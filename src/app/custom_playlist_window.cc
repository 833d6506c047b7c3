/*
 * Lets the user append songs one at a time from a list of candidates to a custom playlist held by
 * a CustomPlaylistBuilder, preview a candidate, and apply the result through the player's playlist
 * services. CreateCustomPlaylist checks the song database, stops the mix, reloads the preferences
 * and calls Open, which builds the window, fills the picklist and shows it. Each change to the
 * chosen songs stops the preview, redraws the custom list from builder_.Rows() and refills the
 * candidate lists. The search list is a second tree laid over the picklist, and search_active_
 * records which of the two CurrentList returns. Closing hides the search, stops the preview and
 * releases the lock on the opener.
 */
#include "app/custom_playlist_window.h"

#include <algorithm>
#include <utility>

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "app/core/app_context.h"
#include "app/icons.h"
#include "audio/preview_slot.h"
#include "data/search_clause.h"
#include "data/sql_text.h"
#include "playlist/playlist_files.h"
#include "widgets/preview_bar.h"
#include "widgets/song_list.h"

namespace tw {
namespace {

constexpr char kTitle[] = "Tunewright - Create custom playlist";
constexpr int kMinWidth = 550;
constexpr int kMinHeight = 345;
// Column count of the custom list; it matches the seven headers given to MakeList and the width
// table in LayOut.
constexpr int kCustomColumns = 7;

}  // namespace

QWidget* CreateCustomPlaylist(AppContext& context, QWidget* opener, bool dark_background,
                              const CustomPlaylistHooks& hooks) {
  // A non-empty refusal text from the song database means the builder may not open, so the warning
  // is shown and no window is created.
  if (const QString refusal = CustomPlaylistRefusal(context.databases.song_database);
      !refusal.isEmpty()) {
    context.dialogs.Message(kCustomNotAllowedTitle, refusal, DialogIcon::kWarning);
    return nullptr;
  }
  // Without the playlist hook there are no services to build with, so nothing opens; the stop hook
  // is optional.
  if (!hooks.playlist) return nullptr;
  if (hooks.stop) hooks.stop();
  // The preferences are loaded before hooks.playlist() is called on the next statement, so the
  // services the window keeps are taken after the reload.
  LoadPreferences(context.paths, context.catalogue, context.preferences);
  CustomPlaylistWindow::Services services{
      hooks.playlist(), context.preview, context.interface_font_family,
      MakeIcon(IconId::kPlay, dark_background), MakeIcon(IconId::kStop, dark_background)};
  return CustomPlaylistWindow::Open(std::move(services), opener);
}

// Creates the window with no parent. WA_DeleteOnClose, set in the constructor, makes it delete
// itself on close, so the caller does not own the pointer. The picklist is filled before show so
// the first paint already lists candidates.
CustomPlaylistWindow* CustomPlaylistWindow::Open(Services services, QWidget* opener) {
  auto* window = new CustomPlaylistWindow(std::move(services), opener);
  window->RefreshPicklist(window->picklist_);
  window->show();
  return window;
}

// builder_ is built from members of services_.playlist, so services_ must stay declared before
// builder_ in the class.
CustomPlaylistWindow::CustomPlaylistWindow(Services services, QWidget* opener)
    // No parent: Qt disables a disabled widget's child windows too, so a window owned by its
    // opener would lock itself with it.
    : QWidget(nullptr, Qt::Window),
      services_(std::move(services)),
      opener_lock_(opener),
      builder_(services_.playlist.songs, services_.playlist.preferences, services_.playlist.random,
               services_.playlist.song_length) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kTitle);
  setMinimumSize(kMinWidth, kMinHeight);
  // The captions keep the toolkit font unless an interface family is given; in that case the
  // window and both frame captions use that family at 10 points.
  QFont caption_font = font();
  if (!services_.font_family.isEmpty()) {
    QFont f = font();
    f.setFamily(services_.font_family);
    f.setPointSize(10);
    setFont(f);
    caption_font = f;
  }

  apply_ = new QPushButton("Apply", this);
  cancel_ = new QPushButton("Cancel", this);
  // The frames only draw the captions around the controls, which are the window's own.
  picklist_frame_ = new QGroupBox("Picklist", this);
  picklist_frame_->setFont(caption_font);
  custom_frame_ = new QGroupBox("Custom playlist", this);
  custom_frame_->setFont(caption_font);
  // Column 2 holds the song id. SelectedIdOrRefuse reads it there, and LayOut gives it zero width.
  picklist_ = MakeList({"BPM", "Song", "ID"});
  search_ = MakeList({"BPM", "Song", "ID"});
  // Stays hidden until a search fills it.
  search_->hide();
  order_ = new QComboBox(this);
  order_->addItems(PicklistOrders());
  // The first callback refills the search list, which also shows it and marks the search active;
  // the second hides it again.
  search_field_ = new tw::SearchField(
      this, [this](const QString&) { RefreshPicklist(search_); }, [this] { HideSearch(); });
  add_ = new QPushButton("Add >>", this);
  preview_bar_ = new PreviewBar(services_.preview, services_.play_icon, services_.stop_icon, this);
  preview_bar_->SetPlayHandler([this] { PlayPreview(); });
  custom_ = MakeList(
      {"Track", "Song", "Play time", "Incr. time", "Original BPM", "Playback BPM", "Pitch"});
  remove_ = new QPushButton("Remove last song", this);

  connect(apply_, &QPushButton::clicked, this, &CustomPlaylistWindow::Apply);
  connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
  connect(add_, &QPushButton::clicked, this, &CustomPlaylistWindow::AddSelected);
  connect(remove_, &QPushButton::clicked, this, &CustomPlaylistWindow::RemoveLastSong);
  // A double click adds from the picklist only, not from the search list. The add refills the
  // list, so it waits until the view has finished with the click, which would otherwise clear
  // the new selection.
  connect(
      picklist_, &QTreeWidget::itemDoubleClicked, this,
      [this] {
        if (!search_active_) AddSelected();
      },
      Qt::QueuedConnection);
  connect(order_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    // Choosing the first order entry does not refill, so the list keeps the order it has.
    if (text != PicklistOrders().front()) RefreshPicklist(CurrentList());
  });
  // The custom list shows, it is not chosen from.
  connect(custom_, &QTreeWidget::itemSelectionChanged, this, [this] {
    // Clearing the selection would fire this handler again; the blocker stops that.
    const QSignalBlocker block(custom_);
    SelectAndShowRow(custom_, -1);
  });

  PlaceOverOpener(this, opener);
  LayOut();
}

QTreeWidget* CustomPlaylistWindow::MakeList(const QStringList& headers) {
  auto* list = new QTreeWidget(this);
  list->setColumnCount(static_cast<int>(headers.size()));
  list->setHeaderLabels(headers);
  SetUpSongList(list);
  return list;
}

// Places every control from the current size. At the 550 x 345 minimum, each half is 275 wide,
// both lists are 255 wide, the picklist is 165 high and the custom list is 210 high.
void CustomPlaylistWindow::LayOut() {
  const int w = width();
  const int h = height();
  apply_->setGeometry(w - 230, 10, 100, 30);
  cancel_->setGeometry(w - 110, 10, 100, 30);
  picklist_frame_->setGeometry(5, 55, w / 2 - 10, h - 65);
  const int pick_width = std::max(0, w / 2 - 20);
  for (QTreeWidget* list : {picklist_, search_}) {
    list->setGeometry(10, 75, pick_width, std::max(0, h - 180));
    list->setColumnWidth(0, 60);
    list->setColumnWidth(1, std::max(0, pick_width - 60));
    // A zero-width column hides the id while its text stays readable.
    list->setColumnWidth(2, 0);
  }
  order_->setGeometry(15, h - 95, 75, 30);
  search_field_->setGeometry(100, h - 95, std::max(0, pick_width - 180), 30);
  add_->setGeometry(search_field_->geometry().right() + 11, h - 95, 75, 30);
  const int custom_width = std::max(0, w / 2 - 20);
  // The bar lays out its buttons 5 and 45 pixels into it and its slider after them.
  preview_bar_->setGeometry(10, h - 55, custom_width + 15, 30);
  custom_frame_->setGeometry(w / 2 + 5, 55, w / 2 - 10, h - 65);
  custom_->setGeometry(w / 2 + 10, 75, custom_width, std::max(0, h - 135));
  // The song column takes the width left over once the list is at least 571 wide. For example, 600
  // gives 145; anything narrower gets a fixed 110.
  const int widths[kCustomColumns] = {
      50, custom_width >= 571 ? custom_width - 455 : 110, 80, 80, 110, 110, 80};
  for (int c = 0; c < kCustomColumns; ++c) custom_->setColumnWidth(c, widths[c]);
  remove_->setGeometry(w - 155, h - 50, 140, 30);
  // Raising all three lifts the search list above the picklist; the picklist is then raised back
  // on top while no search is active.
  for (QWidget* control : {static_cast<QWidget*>(picklist_), static_cast<QWidget*>(search_),
                           static_cast<QWidget*>(custom_)}) {
    control->raise();
  }
  if (!search_active_) picklist_->raise();
}

void CustomPlaylistWindow::resizeEvent(QResizeEvent*) { LayOut(); }

QTreeWidget* CustomPlaylistWindow::CurrentList() const {
  return search_active_ ? search_ : picklist_;
}

void CustomPlaylistWindow::ShowCount(int rows) {
  picklist_frame_->setTitle("Picklist (" + QString::number(rows) + " matches)");
}

void CustomPlaylistWindow::RefreshPicklist(QTreeWidget* list) {
  // The preview follows the selected row, and this refill replaces every row.
  StopPreview();
  // The picklist offers every candidate; the search list those the search text finds.
  const std::vector<PicklistRow> rows =
      builder_.Picklist(list == search_ ? search_field_->text() : QString(), order_->currentText());
  {
    // Signals stay blocked while the list is cleared, refilled and row 0 selected, so no selection
    // handler sees the intermediate states.
    const QSignalBlocker block(list);
    list->clear();
    QList<QTreeWidgetItem*> items;
    for (const PicklistRow& row : rows) items << new QTreeWidgetItem({row.bpm, row.song, row.id});
    list->addTopLevelItems(items);
    SelectAndShowRow(list, 0);
  }
  // The frame title counts the rows of whichever list was just filled.
  ShowCount(static_cast<int>(rows.size()));
  // Only filling the search list shows it and marks the search active.
  if (list == search_) {
    search_->show();
    search_->raise();
    search_active_ = true;
  }
}

void CustomPlaylistWindow::HideSearch() {
  search_->hide();
  search_active_ = false;
  // The count shown goes back to the rows of the picklist.
  ShowCount(picklist_->topLevelItemCount());
}

QString CustomPlaylistWindow::SelectedIdOrRefuse() {
  QTreeWidget* list = CurrentList();
  // An empty list refuses with a message. When the list has rows but none is selected, the result
  // is empty with no message.
  if (list->topLevelItemCount() == 0) {
    services_.playlist.dialogs.Message(kCustomNotAllowedTitle, "The picklist is empty.",
                                       DialogIcon::kError);
    return {};
  }
  const int row = SelectedRow(list);
  return row < 0 ? QString() : list->topLevelItem(row)->text(2);
}

void CustomPlaylistWindow::ShowCustomList() {
  const QSignalBlocker block(custom_);
  custom_->clear();
  QList<QTreeWidgetItem*> items;
  for (const PlaylistRow& row : builder_.Rows()) {
    items << new QTreeWidgetItem({row.track, row.song, row.play_time, row.incremental_time,
                                  row.original_bpm, row.playback_bpm, row.pitch});
  }
  custom_->addTopLevelItems(items);
  // The newest song comes into view for a moment; the list then rests at its top, unselected.
  SelectAndShowRow(custom_, custom_->topLevelItemCount() - 1);
  SelectAndShowRow(custom_, -1);
}

// The picklist is always refilled, even while the search list covers it, so it is current once the
// search is hidden.
void CustomPlaylistWindow::Refill() {
  RefreshPicklist(picklist_);
  // A search list left as it was would offer songs of the old tempo window and exclusion.
  if (search_active_) RefreshPicklist(search_);
}

void CustomPlaylistWindow::AddSelected() {
  const QString id = SelectedIdOrRefuse();
  if (id.isEmpty()) return;
  QString refusal;
  // A failed Add with an empty refusal text ends silently.
  if (!builder_.Add(id, &refusal)) {
    if (!refusal.isEmpty()) {
      services_.playlist.dialogs.Message(kCustomNotAllowedTitle, refusal, DialogIcon::kError);
    }
    return;
  }
  // Order matters: the preview stops, the custom list is redrawn, and then the candidates are
  // recomputed for the new last song.
  StopPreview();
  ShowCustomList();
  Refill();
}

void CustomPlaylistWindow::RemoveLastSong() {
  // The window redraws and refills whatever the builder does when the list is already empty.
  builder_.RemoveLast();
  StopPreview();
  ShowCustomList();
  Refill();
}

void CustomPlaylistWindow::Apply() {
  // When applying fails, the window stays open with its songs.
  if (!ApplyCustomPlaylist(services_.playlist, builder_)) return;
  StopPreview();
  close();
}

void CustomPlaylistWindow::StopPreview() { preview_bar_->Stop(); }

// Looks up the selected song's file name, joins it to the audio folder from the preferences, and
// plays it through the shared preview slot.
void CustomPlaylistWindow::PlayPreview() {
  const QString id = SelectedIdOrRefuse();
  if (id.isEmpty()) return;
  StopPreview();
  // The id passes through EscapeQuotes before it goes inside the quoted literal of the query.
  const QString relative = NativePath(services_.playlist.songs.LookupText(
      "SELECT filename FROM music WHERE id='" + EscapeQuotes(id) + "' LIMIT 1"));
  const QString path = services_.playlist.preferences.Path_audiofiles + relative;
  // An empty lookup result means no row was found, and the file must also exist as a regular file.
  if (relative.isEmpty() || !QFileInfo(path).isFile()) {
    services_.playlist.dialogs.Message(kCustomNotAllowedTitle, "The file does not exist.",
                                       DialogIcon::kError);
    return;
  }
  // The bar starts only when the preview slot reports that playback began.
  if (services_.preview.Play(path)) preview_bar_->Start();
}

void CustomPlaylistWindow::closeEvent(QCloseEvent* event) {
  HideSearch();
  StopPreview();
  // Releasing the lock lets the opener be used again.
  opener_lock_.Release();
  event->accept();
}

}  // namespace tw
