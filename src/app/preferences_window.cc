/*
 * Builds a free-standing preferences window whose rows follow the settings catalogue one to one: a
 * read-only folder field with a chooser button, a single-choice combo box or a multi-select list,
 * gathered under group frames. Open fills the rows from the stored texts and disables the opener,
 * and Finish or the close box enables it again. Texts reads the rows back in catalogue order,
 * joining list selections with '|'. Apply checks those texts, writes them and reloads the
 * preferences. Geometry is absolute: Build places rows top to bottom, and LayOut recomputes widths
 * and the scrolled content's height on every resize.
 */
#include "app/preferences_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include "app/core/app_context.h"
#include "app/icons.h"
#include "data/preferences.h"

namespace tw {
namespace {

constexpr int kButtonsHeight = 50;

// An empty family name leaves the family to Qt's default font; the size is 10 points either way.
QFont InterfaceFont(const AppContext& context, bool bold = false) {
  QFont font(context.interface_font_family.isEmpty() ? QString() : context.interface_font_family,
             10);
  font.setBold(bold);
  return font;
}

// The second line of a list row's label, e.g. 3 gives "(3 items selected)".
QString CountLine(int count) { return "(" + QString::number(count) + " items selected)"; }

}  // namespace

// The window deletes itself when closed, so the returned pointer lives only until then; when no
// stored texts can be read, the catalogue defaults set in Build stay.
PreferencesWindow* PreferencesWindow::Open(AppContext& context, const Options& options) {
  auto* window = new PreferencesWindow(context, options);
  if (auto stored = ReadPreferenceTexts(context.paths, context.catalogue)) window->Fill(*stored);
  if (options.opener) options.opener->setEnabled(false);
  window->show();
  return window;
}

PreferencesWindow::PreferencesWindow(AppContext& context, const Options& options)
    : QWidget(nullptr, Qt::Window), context_(context), options_(options) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Tunewright - Preferences");
  setMinimumSize(550, 345);
  // With an opener, the window takes its size and sits 40 px right of it and 40 px down.
  if (options.opener) {
    resize(options.opener->size());
    move(options.opener->pos() + QPoint(40, 40));
  } else {
    resize(680, 440);
  }
  Build();
}

void PreferencesWindow::Build() {
  const int w = width();
  // Every button is 100 by 30 at y 10; LayOut moves Apply and Cancel again from the new width on
  // each resize.
  auto button = [&](const QString& text, int x, void (PreferencesWindow::*handler)()) {
    auto* b = new QPushButton(text, this);
    b->setGeometry(x, 10, 100, 30);
    b->setFont(InterfaceFont(context_));
    connect(b, &QPushButton::clicked, this, handler);
    return b;
  };
  default_button_ = button("Default", 10, &PreferencesWindow::RestoreDefaults);
  apply_button_ = button("Apply", w - 250, &PreferencesWindow::Apply);
  cancel_button_ = button("Cancel", w - 130, &PreferencesWindow::Cancel);

  area_ = new QScrollArea(this);
  content_ = new QWidget;
  area_->setWidget(content_);
  // Not resizable: LayOut sets the content's size itself, so a long catalogue scrolls instead of
  // being squeezed.
  area_->setWidgetResizable(false);

  const SettingsCatalogue& catalogue = context_.catalogue;
  // Row i belongs to catalogue entry i; LayOut, Fill and ChooseFolder rely on that index match.
  rows_.resize(catalogue.size());
  int y = 20;
  int group_height = 0;
  QGroupBox* frame = nullptr;
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const SettingDef& entry = catalogue[i];
    Row& row = rows_[i];
    // A non-empty group name opens a new frame: every group but the first is preceded by a 30 px
    // gap, the frame starts 10 px above y and its first row 10 px lower.
    if (!entry.group.isEmpty()) {
      if (y != 20) y += 30;
      frame = new QGroupBox(entry.group, content_);
      frame->setFont(InterfaceFont(context_, true));
      frame->move(10, y - 10);
      row.frame = frame;
      group_height = 60;
      y += 10;
    }
    // Sized before this row adds its own growth: the frame then ends just below the row's
    // control instead of reaching into the next group.
    if (frame) frame->resize(frame->width(), group_height);
    const int top = y;
    row.label = new QLabel(entry.name, content_);
    row.label->setGeometry(20, y + 5, 230, 30);
    row.label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row.label->setFont(InterfaceFont(context_));
    QWidget* control = nullptr;
    switch (entry.kind) {
      case SettingKind::kFolder: {
        row.folder = new QLineEdit(entry.default_value, content_);
        row.folder->setReadOnly(true);
        row.folder_button = new QToolButton(content_);
        row.folder_button->setIcon(MakeIcon(IconId::kFolder, options_.dark_background));
        row.folder_button->setIconSize(QSize(16, 16));
        row.folder_button->setToolTip("Choose folder");
        // The row index is captured so that the handler finds its row in rows_.
        connect(row.folder_button, &QToolButton::clicked, this, [this, i] { ChooseFolder(i); });
        control = row.folder;
        y += 45;
        group_height += 45;
        break;
      }
      case SettingKind::kManyOf: {
        row.list = new QListWidget(content_);
        row.list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        row.list->addItems(OfferedValues(entry));
        // A list row's label carries the setting name on its first line and the count on its
        // second; UpdateCount relies on that split.
        row.label->setText(entry.name + "\n" + CountLine(0));
        connect(row.list, &QListWidget::itemSelectionChanged, this, [this, i] { UpdateCount(i); });
        control = row.list;
        y += 135;
        group_height += 160;
        break;
      }
      case SettingKind::kOneOf: {
        row.choice = new QComboBox(content_);
        row.choice->setEditable(false);
        row.choice->addItems(entry.values.split(','));
        // On a non-editable combo box this selects the default only when the default is among the
        // comma-separated values.
        row.choice->setCurrentText(entry.default_value);
        control = row.choice;
        y += 45;
        group_height += 45;
        break;
      }
    }
    control->setToolTip(entry.help);
    control->move(260, top);
    if (row.folder_button) row.folder_button->move(w - 70, top);
  }
  LayOut();
}

// The content height mirrors Build's steps: 80 + 45 per folder or choice row + 135 per list row +
// 30 per group, e.g. 3 plain rows, 1 list and 2 groups give 80 + 135 + 135 + 60 = 410.
void PreferencesWindow::LayOut() {
  const int w = width();
  const int h = height();
  apply_button_->move(w - 250, 10);
  cancel_button_->move(w - 130, 10);
  area_->setGeometry(0, kButtonsHeight, w, h - kButtonsHeight);

  int plain = 0, lists = 0, groups = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    (context_.catalogue[i].kind == SettingKind::kManyOf ? lists : plain)++;
    if (rows_[i].frame) ++groups;
  }
  content_->resize(w - 22, 80 + 45 * plain + 135 * lists + 30 * groups);
  for (Row& row : rows_) {
    if (row.frame) row.frame->resize(w - 40, row.frame->height());
    if (row.folder) {
      row.folder->resize(w - 340, 30);
      row.folder_button->setGeometry(w - 70, row.folder->y(), 30, 30);
    }
    if (row.choice) row.choice->resize(w - 300, 30);
    if (row.list) row.list->resize(w - 300, 120);
  }
}

// Texts pair with rows by index up to the shorter of the two; rows beyond the texts keep their
// defaults.
void PreferencesWindow::Fill(const PreferenceTexts& texts) {
  for (size_t i = 0; i < rows_.size() && i < texts.size(); ++i) {
    Row& row = rows_[i];
    const QString& text = texts[i];
    if (row.folder) row.folder->setText(text);
    if (row.choice) {
      // A hand-edited value the list does not offer is kept, so Apply does not lose it.
      if (row.choice->findText(text) < 0) row.choice->addItem(text);
      row.choice->setCurrentText(text);
    }
    if (row.list) {
      // Blocked so that UpdateCount does not replace the label with the count of offered items;
      // the stored count is set below.
      const QSignalBlocker block(row.list);
      row.list->clearSelection();
      // A blank text selects nothing; values split on '|' as Texts joins them, and only exact
      // matches are selected.
      if (!text.trimmed().isEmpty()) {
        for (const QString& value : text.split('|')) {
          for (QListWidgetItem* item : row.list->findItems(value, Qt::MatchExactly)) {
            item->setSelected(true);
          }
        }
      }
      // The label counts what is stored, even values the list no longer offers.
      row.label->setText(context_.catalogue[i].name + "\n" + CountLine(StoredValueCount(text)));
    }
  }
}

// One text per row in row order: the folder field, the combo's current text, or the list's
// selected items in list order joined with '|' (empty when none).
PreferenceTexts PreferencesWindow::Texts() const {
  PreferenceTexts texts;
  for (const Row& row : rows_) {
    if (row.folder) texts.push_back(row.folder->text());
    if (row.choice) texts.push_back(row.choice->currentText());
    if (row.list) {
      QStringList selected;
      for (int i = 0; i < row.list->count(); ++i) {
        if (row.list->item(i)->isSelected()) selected << row.list->item(i)->text();
      }
      texts.push_back(selected.join('|'));
    }
  }
  return texts;
}

// Keeps the label's first line, the setting name, and replaces the count with the number of
// selected items.
void PreferencesWindow::UpdateCount(size_t entry) {
  Row& row = rows_[entry];
  row.label->setText(row.label->text().section('\n', 0, 0) + "\n" +
                     CountLine(static_cast<int>(row.list->selectedItems().size())));
}

// Row 0 gets the audio files title, every other folder row the sleeve files title; a cancelled
// dialog returns empty and leaves the field as it was.
void PreferencesWindow::ChooseFolder(size_t entry) {
  const QString title = entry == 0 ? "Choose the path where audiofiles are stored"
                                   : "Choose the path where sleeve files are stored";
  const QString chosen = context_.dialogs.FolderRequester(title, rows_[entry].folder->text());
  if (!chosen.isEmpty()) rows_[entry].folder->setText(chosen);
}

// Starts at row 2, so the first two rows keep their values; from there only choice and list rows
// change.
void PreferencesWindow::RestoreDefaults() {
  for (size_t i = 2; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    if (row.choice) row.choice->setCurrentText(context_.catalogue[i].default_value);
    // A filter's default is no filter at all.
    if (row.list) row.list->clearSelection();
  }
}

// A problem keeps the window open; preferences are reloaded only when writing succeeded, but the
// window finishes either way once the check passes.
void PreferencesWindow::Apply() {
  const PreferenceTexts texts = Texts();
  const QString problem = CheckPlaylistLimits(texts);
  if (!problem.isEmpty()) {
    context_.dialogs.Message("Preferences error", problem, DialogIcon::kError);
    return;
  }
  if (WritePreferenceTexts(context_.paths, context_.catalogue, texts,
                           context_.preferences.Path_audiofiles,
                           context_.databases.file_catalogue)) {
    LoadPreferences(context_.paths, context_.catalogue, context_.preferences);
  }
  Finish();
  if (options_.playlist_rows && options_.playlist_rows() > 0) {
    context_.dialogs.Message("Apply preferences",
                             "Preferences are applied to new playlists (not to the current one).",
                             DialogIcon::kInformation);
  }
}

void PreferencesWindow::Cancel() { Finish(); }

// finished_ makes this run once; the close() it ends with reaches closeEvent, which then leaves
// the opener alone.
void PreferencesWindow::Finish() {
  if (finished_) return;
  finished_ = true;
  if (options_.opener) options_.opener->setEnabled(true);
  close();
}

// Resize events that come before Build has made the scroll area are skipped.
void PreferencesWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (area_) LayOut();
}

// Closing by the close box re-enables the opener once, just as Cancel does.
void PreferencesWindow::closeEvent(QCloseEvent* event) {
  // The close box cancels.
  if (!finished_) {
    finished_ = true;
    if (options_.opener) options_.opener->setEnabled(true);
  }
  event->accept();
}

}  // namespace tw
