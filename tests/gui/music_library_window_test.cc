/*
 * Drives the music library window against a file catalogue seeded with three rows, checking its
 * layout, search and ordering, folder scans, deletes, clears and its hand-off to the record
 * editor. SetUp starts the application context, points the audio-files preference at a temporary
 * music folder with a "set" subfolder, seeds the catalogue and shows an opener widget. Open builds
 * the window with services whose record-editor and close callbacks only record into the fixture.
 * Scans start through AddFolder with a scripted folder choice, and FinishScan waits for the
 * background scan, then calls Tick so the window takes in the stored rows. Dialog messages are
 * compared as "title|text" strings.
 */
#include "library/music_library_window.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/core/app_context.h"
#include "app/core/startup.h"
#include "app/library_windows.h"
#include "data/sql_text.h"
#include "editor/record_editor_window.h"
#include "library/scan_progress_window.h"
#include "support/print_qstring.h"
#include "support/scripted_dialogs.h"
#include "support/song_files.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using testing::ScriptedDialogs;

// Members are built in declaration order, so root_ and dialogs_ exist before context_ takes
// root_'s path and the scripted dialogs.
class MusicLibraryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT inside SetUp ends the test at once if startup fails, before the databases are
    // touched.
    ASSERT_TRUE(Startup(context_, {}));
    // music_ ends in "/", so music_ + "old/" and music_ + "set" below are full paths under it.
    music_ = root_.File("music/");
    ASSERT_TRUE(QDir().mkpath(music_ + "set"));
    context_.preferences.Path_audiofiles = music_;
    // Two rows sit in an old/ subfolder that is never created on disk, and one sits directly in
    // the music folder. The quote in o'neil.wav is doubled for SQL, and EscapeQuotes is applied to
    // the folder so a quote in the temporary path cannot break the statement. The tests expect the
    // list to show these rows in this insertion order.
    ASSERT_TRUE(context_.databases.file_catalogue.Execute(
        "INSERT INTO files (added, bpm, file, folder) VALUES "
        "('No', '128.00', 'b.mp3', '" +
        EscapeQuotes(music_) +
        "old/'), "
        "('Yes', '087.50', 'o''neil.wav', '" +
        EscapeQuotes(music_) +
        "old/'), "
        "('No', '', 'a.wav', '" +
        EscapeQuotes(music_) + "')"));
    // The library window is expected to open 40 pixels right and down from this, at (140, 140),
    // with the same size.
    opener_.setGeometry(100, 100, 700, 500);
    opener_.show();
  }
  void TearDown() override {
    // window_ is a QPointer, so it is already null when a test closed the window and it was
    // deleted.
    if (window_) window_->close();
    // Delivers pending deleteLater calls so the closed window is destroyed before the fixture's
    // opener and context go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  MusicLibraryWindow* Open() {
    // Services are positional: databases, dialogs, music folder, preview, three empty slots, a
    // record-editor opener that only records its opener widget and request, a close callback that
    // counts, and a final 2 passed as it stands.
    MusicLibraryWindow::Services services{context_.databases,
                                          context_.dialogs,
                                          context_.preferences.Path_audiofiles,
                                          context_.preview,
                                          {},
                                          {},
                                          {},
                                          [this](QWidget* opener, const RecordEditorRequest& r) {
                                            editor_opener_ = opener;
                                            requests_.push_back(r);
                                          },
                                          [this] { ++closed_; },
                                          2};
    window_ = MusicLibraryWindow::Open(std::move(services), &opener_);
    window_->activateWindow();
    // The wait lets focus and key clicks reach the window; a timeout only records a failure, and
    // the pointer is still returned.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_));
    return window_;
  }
  // Reads one column of every top-level row in display order, so sorting and filtering can be
  // compared as plain lists.
  static QStringList Column(QTreeWidget* list, int column) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
    return out;
  }
  // The current item is what the delete and add actions act on.
  static void Select(QTreeWidget* list, int row) { list->setCurrentItem(list->topLevelItem(row)); }
  // Counts catalogue rows, so list actions can be checked against the database as well as the
  // list.
  int64_t Catalogued() {
    return context_.databases.file_catalogue.LookupInteger("SELECT COUNT(id) FROM files");
  }
  // Starts a scan of `folder` through "Add folder"; false when none started.
  bool StartScan(const QString& folder) {
    // The scripted chooser answers AddFolder's folder request with `folder`; AddFolder then either
    // shows an error or starts a scan that Scan exposes.
    dialogs_.ChooseNext(folder);
    window_->AddFolder();
    return window_->Scan() != nullptr;
  }
  void FinishScan() {
    // Wait only blocks until the background scan is done. The rows reach the list, and the window
    // is re-enabled, only when Tick runs, after which Scan must be null.
    ASSERT_TRUE(window_->Scan());
    window_->Scan()->Wait();
    window_->Tick();
    EXPECT_EQ(window_->Scan(), nullptr);
  }

  testing::TempRoot root_;
  ScriptedDialogs dialogs_;
  AppContext context_{root_.Path(), dialogs_};
  QString music_;
  QWidget opener_;
  QPointer<MusicLibraryWindow> window_;
  // Every request passed to the record-editor callback, in order.
  std::vector<RecordEditorRequest> requests_;
  // The opener widget that came with the most recent request.
  QWidget* editor_opener_ = nullptr;
  // How many times the close callback ran.
  int closed_ = 0;
};

TEST_F(MusicLibraryWindowTest, ListsTheCatalogueAndLocksItsOpenerUntilClosed) {
  MusicLibraryWindow* w = Open();
  EXPECT_EQ(w->windowTitle(), "Tunewright - Music library");
  EXPECT_FALSE(opener_.isEnabled());
  EXPECT_EQ(w->geometry(), QRect(140, 140, 700, 500));
  QTreeWidget* full = w->FullList();
  EXPECT_EQ(full->geometry(), QRect(10, 50, 680, 355));
  EXPECT_EQ(full->columnWidth(0), 60);
  EXPECT_EQ(full->columnWidth(2), 280);
  EXPECT_EQ(full->headerItem()->text(3), "Folder");
  // No sort is applied on opening: this is insertion order.
  EXPECT_EQ(Column(full, 0), QStringList({"No", "Yes", "No"}));
  EXPECT_EQ(Column(full, 1), QStringList({"128.00", "087.50", ""}));
  EXPECT_EQ(Column(full, 2), QStringList({"b.mp3", "o'neil.wav", "a.wav"}));
  EXPECT_TRUE(full->selectedItems().isEmpty());
  EXPECT_EQ(w->AddToDatabaseButton()->geometry(), QRect(275, 415, 130, 30));

  // Search over tempo, file and folder; the order box orders the current list.
  w->SearchField()->setFocus();
  // "old/" matches the folder of the first two rows but not the third, whose folder is the music
  // folder itself.
  QTest::keyClicks(w->SearchField(), "old/");
  EXPECT_TRUE(w->SearchActive());
  EXPECT_EQ(Column(w->SearchList(), 2), QStringList({"b.mp3", "o'neil.wav"}));
  // BPM sorts the text of the search list; "087.50" comes before "128.00" because the zero padding
  // makes text order match numeric order.
  w->OrderBox()->setCurrentText("BPM");
  EXPECT_EQ(Column(w->SearchList(), 1), QStringList({"087.50", "128.00"}));
  w->SearchField()->clear();
  EXPECT_FALSE(w->SearchActive());
  // With search off, the order box sorts the full list, and Added puts the single "Yes" row first.
  w->OrderBox()->setCurrentText("Added");
  EXPECT_EQ(Column(full, 0), QStringList({"Yes", "No", "No"}));

  w->CloseButton()->click();
  // The window deletes itself later. Delivering the deferred delete nulls window_, and by then the
  // opener is enabled again and the close callback has run once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(window_);
  EXPECT_TRUE(opener_.isEnabled());
  EXPECT_EQ(closed_, 1);
}

// "Add folder" refuses without a music folder and outside it; a scan disables the window,
// shows its progress, and appends the rows it stores through the window's tick.
TEST_F(MusicLibraryWindowTest, ScansAFolderThroughTheWindow) {
  // Of the three songs, the scan is expected to store one.wav and two.flac but not the one-channel
  // mono.wav.
  ASSERT_TRUE(testing::WriteSongWav(music_ + "set/one.wav"));
  ASSERT_TRUE(testing::WriteEncodedSong(music_ + "set/two.flac")) << "flac is needed";
  ASSERT_TRUE(testing::WriteSongWav(music_ + "set/mono.wav", 1));
  const QString saved = context_.preferences.Path_audiofiles;
  // With the preference empty, AddFolder shows the first error without opening the chooser. The
  // preference is restored before the next attempt.
  context_.preferences.Path_audiofiles.clear();
  MusicLibraryWindow* w = Open();
  w->AddFolder();
  context_.preferences.Path_audiofiles = saved;
  // A folder outside music_ is refused after the chooser has run, so no scan starts.
  EXPECT_FALSE(StartScan(root_.File("elsewhere")));
  EXPECT_EQ(dialogs_.Messages(),
            (std::vector<QString>{
                "Add folder error|No music directory selected in preferences.",
                "Add folder error|The choosen folder is not a subfolder of " + music_}));
  // Three dialogs: the first error, the folder chooser, then the second error, which carries the
  // error icon.
  ASSERT_EQ(dialogs_.shown().size(), 3u);
  EXPECT_EQ(dialogs_.shown()[1].title, "Choose a folder");
  EXPECT_EQ(dialogs_.shown()[2].icon, DialogIcon::kError);

  ASSERT_TRUE(StartScan(music_ + "set"));
  // While a scan runs, the window is disabled and a titled progress window of fixed size is
  // visible.
  EXPECT_FALSE(w->isEnabled());
  ASSERT_TRUE(w->Progress());
  EXPECT_TRUE(w->Progress()->isVisible());
  EXPECT_EQ(w->Progress()->windowTitle(), "Tunewright - Music library - Add folder");
  EXPECT_EQ(w->Progress()->size(), QSize(600, 190));
  FinishScan();
  EXPECT_TRUE(w->isEnabled());
  EXPECT_FALSE(w->Progress());
  // Stored rows are appended after the seeded ones, and their folder keeps its trailing slash.
  EXPECT_EQ(Column(w->FullList(), 2),
            QStringList({"b.mp3", "o'neil.wav", "a.wav", "one.wav", "two.flac"}));
  EXPECT_EQ(w->FullList()->topLevelItem(3)->text(3), music_ + "set/");
  EXPECT_EQ(Catalogued(), 5);

  // The music folder itself, as the requester names it (no "/" at its end): nothing new.
  ASSERT_TRUE(StartScan(music_.chopped(1)));
  FinishScan();
  EXPECT_EQ(w->FullList()->topLevelItemCount(), 5);
  EXPECT_EQ(dialogs_.Messages().size(), 2u);
}

// Cancel and a close request during a scan both stop it at once and give the window back;
// the rows stored so far stay, in the list and in the catalogue.
TEST_F(MusicLibraryWindowTest, CancelAndCloseStopTheScanAndKeepItsRows) {
  // How many of the six songs are stored before the cancel is not fixed, so the checks compare the
  // list with the catalogue rather than with a count.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(testing::WriteSongWav(music_ + QString("set/%1.wav").arg(i)));
  }
  MusicLibraryWindow* w = Open();
  ASSERT_TRUE(StartScan(music_ + "set"));
  // Cancel gives the window back at once. The scan object still exists, so FinishScan waits for it
  // and its Tick appends whatever was stored.
  w->Progress()->CancelButton()->click();
  EXPECT_TRUE(w->isEnabled());
  EXPECT_FALSE(w->Progress());
  FinishScan();
  EXPECT_EQ(w->FullList()->topLevelItemCount(), Catalogued());

  ASSERT_TRUE(StartScan(music_ + "set"));
  // A close request during a scan does not close the window: it stays alive, visible and enabled
  // while the scan stops.
  w->close();
  EXPECT_TRUE(window_);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isEnabled());
  FinishScan();
  EXPECT_EQ(w->FullList()->topLevelItemCount(), Catalogued());
  // The second scan of set/ adds no duplicates, so the total never exceeds the three seeded rows
  // plus six files.
  EXPECT_LE(Catalogued(), 3 + 6);
}

TEST_F(MusicLibraryWindowTest, DeletesClearsAndHandsAFileToTheRecordEditor) {
  MusicLibraryWindow* w = Open();
  QTreeWidget* full = w->FullList();
  // With nothing selected, both delete and add refuse; the add message ends with a full stop. Row
  // 1 is already marked Yes, so adding it is refused too.
  w->DeleteSelected();
  w->AddSelectedToDatabase();
  Select(full, 1);
  w->AddSelectedToDatabase();
  EXPECT_EQ(dialogs_.Messages(), (std::vector<QString>{"Action not allowed|Nothing selected",
                                                       "Action not allowed|Nothing selected.",
                                                       "Action not allowed|Record exists in "
                                                       "database."}));
  EXPECT_TRUE(requests_.empty());

  Select(full, 0);
  // Row 0 is not yet added, so its request reaches the callback with the window as opener, the
  // path joined from folder and file, and its tempo text.
  w->AddSelectedToDatabase();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(editor_opener_, w);
  EXPECT_EQ(requests_[0].mode, RecordEditorRequest::Mode::kAdd);
  EXPECT_EQ(requests_[0].absolute_path, music_ + "old/b.mp3");
  EXPECT_EQ(requests_[0].file_name, "b.mp3");
  EXPECT_EQ(requests_[0].tempo, "128.00");
  // MarkAdded finds the row by full path and sets its Added column to Yes.
  w->MarkAdded(music_ + "old/b.mp3");
  EXPECT_EQ(full->topLevelItem(0)->text(0), "Yes");

  // The quoted name is deleted from the list and the catalogue, after a Yes only.
  dialogs_.Clear();
  Select(full, 1);
  // Answering No leaves all three rows.
  dialogs_.AnswerNext(DialogAnswer::kNo);
  w->DeleteSelected();
  EXPECT_EQ(full->topLevelItemCount(), 3);
  Select(full, 1);
  // Yes removes o'neil.wav from both the list and the catalogue. The confirmation shows the name
  // with a single quote, as stored.
  dialogs_.AnswerNext(DialogAnswer::kYes);
  w->DeleteSelected();
  EXPECT_EQ(Column(full, 2), QStringList({"b.mp3", "a.wav"}));
  EXPECT_EQ(Catalogued(), 2);
  ASSERT_EQ(dialogs_.shown().size(), 2u);
  EXPECT_EQ(dialogs_.shown()[1].title, "Delete file");
  EXPECT_EQ(dialogs_.shown()[1].text,
            "Are you sure you want to delete o'neil.wav from the music library?");

  dialogs_.Clear();
  dialogs_.AnswerNext(DialogAnswer::kNo);
  // ClearList asks first. No keeps the catalogue; Yes empties the catalogue and the list, and
  // resets the search field.
  w->ClearList();
  EXPECT_EQ(Catalogued(), 2);
  dialogs_.AnswerNext(DialogAnswer::kYes);
  w->ClearList();
  EXPECT_EQ(Catalogued(), 0);
  EXPECT_EQ(full->topLevelItemCount(), 0);
  EXPECT_EQ(w->SearchField()->text(), "");
  // On an empty library, ClearList and PlaySelected both refuse, each with its own wording.
  w->ClearList();
  w->PlaySelected();
  EXPECT_EQ(dialogs_.Messages(),
            (std::vector<QString>{"Warning|Are you sure you want to clear the music library?",
                                  "Warning|Are you sure you want to clear the music library?",
                                  "Action not allowed|Music library is empty.",
                                  "Action not allowed|The music library is empty."}));
}

// The program's own opener: "Add to database" opens the record editor in add mode over the
// music library, which stays disabled until the editor closes.
TEST_F(MusicLibraryWindowTest, AddToDatabaseOpensTheRecordEditorOverTheLibrary) {
  ASSERT_TRUE(testing::WriteSongWav(music_ + "set/new song.wav", 2, 44100, 10.0));
  // The program's own opener wires in the real record-editor callback. The cast reaches the
  // window's test accessors.
  window_ =
      dynamic_cast<MusicLibraryWindow*>(OpenMusicLibraryWindow(context_, &opener_, false, {}));
  ASSERT_TRUE(window_);
  MusicLibraryWindow* w = window_;
  ASSERT_TRUE(StartScan(music_ + "set"));
  FinishScan();
  ASSERT_EQ(w->FullList()->topLevelItemCount(), 4);
  Select(w->FullList(), 3);
  w->AddSelectedToDatabase();
  QPointer<editor::RecordEditorWindow> editor;
  // The editor is found among the top-level widgets, since the test holds no other handle to it.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* e = dynamic_cast<editor::RecordEditorWindow*>(top)) editor = e;
  }
  ASSERT_TRUE(editor);
  // The editor loads the file in the background; Wait and then Tick apply the result before the
  // title is read.
  editor->Loader()->Wait();
  editor->Tick();
  EXPECT_TRUE(editor->windowTitle().contains("new song.wav"))
      << editor->windowTitle().toStdString();
  EXPECT_FALSE(w->isEnabled());
  editor->close();
  // Delivering the deferred delete destroys the closed editor, which nulls the QPointer and gives
  // the library window back.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(editor);
  EXPECT_TRUE(w->isEnabled());
}

}  // namespace
}  // namespace tw
