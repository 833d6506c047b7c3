/*
 * Tests the database browser: listing, search, ordering, deleting, editing, adding and previewing
 * songs. The fixture starts an application context inside a temporary root and seeds four songs
 * and one catalogue row. The seed data includes apostrophes, a blank artist and accented text, so
 * quoting and display fallbacks are exercised. Open wires the browser's services to the shared
 * context and records each record-editor request and close callback. The browser is held in a
 * QPointer, so a test can see it deleted once deferred deletes are flushed. ScriptedDialogs
 * answers each message box and file chooser in the order the test queues the answers.
 */
#include "library/database_browser.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/core/app_context.h"
#include "app/core/startup.h"
#include "data/ini_file.h"
#include "data/sql_text.h"
#include "engine/decode_fixtures.h"
#include "support/print_qstring.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"
#include "widgets/preview_bar.h"

namespace tw {
namespace {

class DatabaseBrowserTest : public ::testing::Test {
 protected:
  // Startup must succeed before any database is touched. The "d'or" folder puts an apostrophe into
  // a real path, so the browser's path and SQL quoting are exercised.
  void SetUp() override {
    ASSERT_TRUE(Startup(context_, {}));
    // The trailing slash lets tests append bare names, such as music_ + "ann.wav".
    music_ = root_.File("music/");
    ASSERT_TRUE(QDir().mkpath(music_ + "d'or"));
    // Open reads this into the services it builds, so it must be set before Open is called.
    context_.preferences.Path_audiofiles = music_;
    Database& songs = context_.databases.song_database;
    // Rows take ids 1 to 4 in insertion order; the edit test expects "2" for Ann. The third row's
    // artist is only spaces and its title is empty, so its listing falls back to the file name
    // "nameless.mp3".
    ASSERT_TRUE(songs.Execute(
        "INSERT INTO music (artist, title, label, catno, country, year, genre, bpm, filename) "
        "VALUES ('O''Neil', 'Love Me', 'Blue', 'B2', 'Ireland', '1999', 'House', 124.5, "
        "'d''or/o''neil.wav'), "
        "('Ann', 'Me Again', 'Red', 'A1', 'UK', '2001', 'Techno', 130, 'ann.wav'), "
        "('  ', '', 'Green', 'C3', 'USA', '1988', 'Disco', 95.25, 'sub/nameless.mp3'), "
        "('Émile', 'Été', 'Noir', 'D4', 'France', '2010', 'House', 122, 'emile.wav')"));
    // This catalogue row names O'Neil's file and folder. Deleting that song must turn its 'Yes'
    // into 'No'. EscapeQuotes doubles any quote in the temporary path, just as the literal doubles
    // the one in "d'or".
    ASSERT_TRUE(context_.databases.file_catalogue.Execute(
        "INSERT INTO files (added, file, folder, bpm) VALUES "
        "('Yes', 'o''neil.wav', '" +
        EscapeQuotes(music_) + "d''or/', '124.50')"));
    // The browser is expected at this position plus 40 on each axis, with the same size.
    opener_.setGeometry(100, 100, 700, 500);
    opener_.show();
  }
  // Closes a browser left open by a failed check. Pending deletes are flushed so no widget
  // outlives context_.
  void TearDown() override {
    if (browser_) browser_->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  DatabaseBrowser* Open() {
    // The editor callback keeps the window that asked and the request. The last callback counts
    // closes.
    DatabaseBrowser::Services services{context_.databases,
                                       context_.dialogs,
                                       context_.paths,
                                       context_.preferences.Path_audiofiles,
                                       context_.preview,
                                       context_.playlist,
                                       {},
                                       {},
                                       {},
                                       [this](QWidget* opener, const RecordEditorRequest& r) {
                                         editor_opener_ = opener;
                                         requests_.push_back(r);
                                       },
                                       [this] { ++closed_; }};
    browser_ = DatabaseBrowser::Open(std::move(services), &opener_);
    browser_->activateWindow();
    // Waiting for activation makes focus-driven behaviour, such as the search placeholder,
    // deterministic.
    EXPECT_TRUE(QTest::qWaitForWindowActive(browser_));
    return browser_;
  }
  static QStringList Column(QTreeWidget* list, int column) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
    return out;
  }
  static void Select(QTreeWidget* list, int row) { list->setCurrentItem(list->topLevelItem(row)); }
  int64_t Songs() {
    return context_.databases.song_database.LookupInteger("SELECT COUNT(id) FROM music");
  }
  // Focusing first clears the "Search..." placeholder, so only the typed text is searched.
  void Type(const QString& text) {
    browser_->SearchField()->setFocus();
    QTest::keyClicks(browser_->SearchField(), text);
  }

  // Declaration order is construction order: context_ is built from root_ and dialogs_, which must
  // come first.
  testing::TempRoot root_;
  testing::ScriptedDialogs dialogs_;
  AppContext context_{root_.Path(), dialogs_};
  QString music_;
  QWidget opener_;
  // Becomes null by itself once the browser is deleted, which is how the tests check closing.
  QPointer<DatabaseBrowser> browser_;
  std::vector<RecordEditorRequest> requests_;
  QWidget* editor_opener_ = nullptr;
  int closed_ = 0;
};

TEST_F(DatabaseBrowserTest, ListsEverySongAndLocksItsOpenerUntilClosed) {
  DatabaseBrowser* b = Open();
  EXPECT_EQ(b->windowTitle(), "Tunewright - Database");
  EXPECT_FALSE(opener_.isEnabled());
  // The opener sits at 100,100, so the browser opens 40 pixels down and right of it.
  EXPECT_EQ(b->geometry(), QRect(140, 140, 700, 500));
  EXPECT_EQ(b->RecordCount()->text(), "4 Records");
  QTreeWidget* full = b->FullList();
  EXPECT_EQ(b->CurrentList(), full);
  EXPECT_EQ(Column(full, 1),
            QStringList({"O'Neil - Love Me", "Ann - Me Again", "nameless.mp3", "Émile - Été"}));
  // BPM is shown with two decimals and zero-padded to six characters: 95.25 becomes "095.25".
  EXPECT_EQ(Column(full, 7), QStringList({"124.50", "130.00", "095.25", "122.00"}));
  EXPECT_EQ(full->topLevelItem(0)->text(2), "Blue");
  // Column 0 holds the id but has zero width, so it stays hidden.
  EXPECT_EQ(full->columnWidth(0), 0);
  EXPECT_EQ(full->currentItem(), full->topLevelItem(0));
  EXPECT_EQ(full->geometry(), QRect(10, 50, 680, 355));
  EXPECT_EQ(full->columnWidth(1), 350);
  EXPECT_EQ(b->SearchField()->text(), "Search...");
  EXPECT_EQ(b->Preview()->PositionBar()->isEnabled(), false);

  // The close box stores the selected row, which the next opening selects.
  Select(full, 2);
  // The window's close box saves the selected row as "Row" in the Database section. Row 2 is
  // expected when the browser reopens.
  b->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(browser_);
  EXPECT_TRUE(opener_.isEnabled());
  EXPECT_EQ(closed_, 1);
  IniFile ini;
  ini.Load(context_.paths.PreferencesFile());
  EXPECT_EQ(ini.Value("Database", "Row", ""), "2");
  QTreeWidget* reopened = Open()->FullList();
  EXPECT_EQ(reopened->currentItem(), reopened->topLevelItem(2));

  // The Close button does not store it.
  Select(browser_->FullList(), 1);
  // The Close button leaves the stored row alone, so "2" survives even though row 1 is selected.
  QTest::mouseClick(browser_->CloseButton(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(browser_);
  EXPECT_TRUE(opener_.isEnabled());
  ini.Load(context_.paths.PreferencesFile());
  EXPECT_EQ(ini.Value("Database", "Row", ""), "2");
}

TEST_F(DatabaseBrowserTest, SearchesTheEightColumnsAndOrders) {
  DatabaseBrowser* b = Open();
  // Matching ignores case and keeps the apostrophe, so "o'neil" finds "O'Neil".
  Type("o'neil");
  EXPECT_TRUE(b->SearchActive());
  EXPECT_EQ(b->CurrentList(), b->SearchList());
  EXPECT_TRUE(b->SearchList()->isVisible());
  EXPECT_EQ(Column(b->SearchList(), 1), QStringList({"O'Neil - Love Me"}));
  EXPECT_EQ(b->RecordCount()->text(), "1 Records");
  EXPECT_TRUE(b->SearchField()->hasFocus());

  // Only the two House rows contain every word, so the search narrows to those.
  b->SearchField()->setText("house  -");  // the empty word matches every row
  EXPECT_EQ(Column(b->SearchList(), 1), QStringList({"O'Neil - Love Me", "Émile - Été"}));
  b->SearchField()->setText("Été");
  EXPECT_EQ(Column(b->SearchList(), 1), QStringList({"Émile - Été"}));

  // Ordering works on the current list.
  b->SearchField()->setText("house");
  // Ordering by BPM puts 122.00 before 124.50 in the search list, not in the full list.
  b->OrderBox()->setCurrentText("BPM");
  EXPECT_EQ(Column(b->SearchList(), 7), QStringList({"122.00", "124.50"}));

  // Emptying the field brings the full list back with its count.
  b->SearchField()->clear();
  EXPECT_FALSE(b->SearchActive());
  EXPECT_FALSE(b->SearchList()->isVisible());
  EXPECT_EQ(b->RecordCount()->text(), "4 Records");
  b->OrderBox()->setCurrentText("Cat.no.");
  EXPECT_EQ(Column(b->FullList(), 3), QStringList({"A1", "B2", "C3", "D4"}));
  // "Order..." is the box's placeholder entry and leaves the current order as it is.
  b->OrderBox()->setCurrentText("Order...");  // changes nothing
  EXPECT_EQ(Column(b->FullList(), 3), QStringList({"A1", "B2", "C3", "D4"}));

  // Leaving an empty field puts the placeholder back; entering it clears it.
  b->SearchField()->setFocus();
  b->FullList()->setFocus();
  EXPECT_EQ(b->SearchField()->text(), "Search...");
  b->SearchField()->setFocus();
  EXPECT_EQ(b->SearchField()->text(), "");
}

TEST_F(DatabaseBrowserTest, DeletesOnlyAfterYesAndMarksTheFileNotAdded) {
  // A playlist entry with id "1" marks O'Neil's song as in use, so deleting it first raises a
  // warning.
  context_.playlist.entries.push_back({});
  context_.playlist.entries.back().id = "1";
  DatabaseBrowser* b = Open();
  Type("neil");
  Select(b->SearchList(), 0);

  // In the playlist: the warning first; No stops.
  dialogs_.AnswerNext(DialogAnswer::kNo);
  // Answering No to the warning ends the delete: one dialog, four songs left.
  b->DeleteSelected();
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].title, "Warning");
  EXPECT_EQ(Songs(), 4);

  // Yes to the warning, No to the question.
  dialogs_.Clear();
  dialogs_.AnswerNext(DialogAnswer::kYes);
  dialogs_.AnswerNext(DialogAnswer::kNo);
  // The Delete button takes the same path as DeleteSelected. Here Yes clears the warning and No
  // refuses the question.
  QTest::mouseClick(b->DeleteButton(), Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown().size(), 2u);
  EXPECT_EQ(dialogs_.shown()[1].title, "Delete record");
  // The question names the song in upper case as artist - title - label.
  EXPECT_EQ(dialogs_.shown()[1].text,
            "Are you sure you want to delete O'NEIL - LOVE ME - BLUE from the database?");
  EXPECT_EQ(dialogs_.shown()[1].buttons, DialogButtons::kYesNo);
  EXPECT_EQ(Songs(), 4);

  // A song in the playlist needs two Yes answers: one for the warning, then one for the question.
  dialogs_.AnswerNext(DialogAnswer::kYes);
  dialogs_.AnswerNext(DialogAnswer::kYes);
  b->DeleteSelected();
  EXPECT_EQ(Songs(), 3);
  EXPECT_EQ(context_.databases.song_database.LookupInteger(
                "SELECT COUNT(id) FROM music WHERE artist = 'O''Neil'"),
            0);
  EXPECT_EQ(context_.databases.file_catalogue.LookupText(
                "SELECT added FROM files WHERE file = 'o''neil.wav'"),
            "No");
  // The search list is refreshed and now empty, while the count shows the three songs that remain.
  EXPECT_EQ(b->SearchList()->topLevelItemCount(), 0);
  EXPECT_EQ(b->RecordCount()->text(), "3 Records");

  // Nothing selected: a warning, no question.
  dialogs_.Clear();
  // Deletion left nothing selected, so delete and edit both refuse with the same message.
  b->DeleteSelected();
  b->EditSelected();
  EXPECT_EQ(dialogs_.Messages(), std::vector<QString>({"Action not allowed|Nothing selected",
                                                       "Action not allowed|Nothing selected"}));
  EXPECT_EQ(Songs(), 3);
}

TEST_F(DatabaseBrowserTest, EditAndAddHandTheSongToTheRecordEditor) {
  DatabaseBrowser* b = Open();
  Select(b->FullList(), 1);
  QTest::mouseClick(b->EditButton(), Qt::LeftButton);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(editor_opener_, b);
  EXPECT_EQ(requests_[0].mode, RecordEditorRequest::Mode::kEdit);
  // The id is taken from the hidden column 0 of row 1.
  EXPECT_EQ(requests_[0].id, "2");
  EXPECT_EQ(requests_[0].absolute_path, music_ + "ann.wav");
  EXPECT_EQ(requests_[0].file_name, "ann.wav");
  // An edit request has an empty tempo. The add request below carries a six-character one.
  EXPECT_TRUE(requests_[0].tempo.isEmpty());

  // Add: a file already in the library is refused; a new one goes to the editor.
  const std::vector<int16_t> tone(2 * 44100, 1000);
  ASSERT_TRUE(test::WriteWav((music_ + "ann.wav").toStdString(), tone, 2));
  ASSERT_TRUE(test::WriteWav((music_ + "new.wav").toStdString(), tone, 2));
  // The next file chooser returns this path. ann.wav is already in the library, so adding it is
  // refused and no request is made.
  dialogs_.ChooseNext(music_ + "ann.wav");
  QTest::mouseClick(b->AddButton(), Qt::LeftButton);
  EXPECT_EQ(dialogs_.Messages().back(),
            "Action not allowed|ann.wav does already exists in database.");
  EXPECT_EQ(requests_.size(), 1u);
  dialogs_.ChooseNext(music_ + "new.wav");
  b->AddSong();
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[1].mode, RecordEditorRequest::Mode::kAdd);
  EXPECT_EQ(requests_[1].absolute_path, music_ + "new.wav");
  EXPECT_EQ(requests_[1].tempo.size(), 6);
}

TEST_F(DatabaseBrowserTest, PreviewPlaysTheSelectedSongAndStopsAtItsEnd) {
  // An empty result from StartAudio means the audio engine started on the null output.
  ASSERT_TRUE(StartAudio(context_, engine::OutputChoice::kNull).isEmpty());
  // 264600 samples in two channels make 132300 frames: three seconds at 44100. That matches the
  // bar maximum of 3 * 44100 and the "00:03" tooltip below.
  const std::vector<int16_t> tone(2 * 44100 * 3, 1000);
  ASSERT_TRUE(test::WriteWav((music_ + "ann.wav").toStdString(), tone, 2));
  DatabaseBrowser* b = Open();
  PreviewBar* bar = b->Preview();

  // No file was written for O'Neil, so Play refuses it and no preview is created.
  Select(b->FullList(), 0);  // its file is missing
  QTest::mouseClick(bar->PlayButton(), Qt::LeftButton);
  EXPECT_EQ(dialogs_.Messages(),
            std::vector<QString>({"Action not allowed|The file does not exist."}));
  EXPECT_FALSE(context_.preview.Exists());

  Select(b->FullList(), 1);
  QTest::mouseClick(bar->PlayButton(), Qt::LeftButton);
  EXPECT_TRUE(context_.preview.Playing());
  EXPECT_TRUE(bar->PositionBar()->isEnabled());
  EXPECT_TRUE(bar->TickRunning());
  EXPECT_EQ(bar->PositionBar()->maximum(), 3 * 44100);

  // The user moves the bar to the end; the next tick finds the preview over.
  bar->PositionBar()->setValue(bar->PositionBar()->maximum());
  EXPECT_EQ(bar->PositionBar()->toolTip(), "00:03 / 00:03");
  // The tick finds playback at the end. It drops the preview, disables the bar and stops ticking.
  bar->Tick();
  EXPECT_FALSE(context_.preview.Exists());
  EXPECT_FALSE(bar->PositionBar()->isEnabled());
  EXPECT_FALSE(bar->TickRunning());

  // A selection change stops a playing preview.
  QTest::mouseClick(bar->PlayButton(), Qt::LeftButton);
  EXPECT_TRUE(context_.preview.Exists());
  // Changing the selection stops the preview that is playing.
  Select(b->FullList(), 2);
  EXPECT_FALSE(context_.preview.Exists());
}

// A name stored with the other separator (a library made elsewhere) plays, as it does in the mix.
TEST_F(DatabaseBrowserTest, PreviewFindsANameStoredWithBackslashes) {
  ASSERT_TRUE(StartAudio(context_, engine::OutputChoice::kNull).isEmpty());
  ASSERT_TRUE(QDir().mkpath(music_ + "sub"));
  const std::vector<int16_t> tone(2 * 44100, 1000);
  ASSERT_TRUE(test::WriteWav((music_ + "sub/back.wav").toStdString(), tone, 2));
  // The C++ escape stores a single backslash, so the name is "sub\back.wav" while the file lies in
  // "sub/".
  ASSERT_TRUE(context_.databases.song_database.Execute(
      "INSERT INTO music (artist, title, bpm, filename) VALUES ('Back', 'Slash', 120, "
      "'sub\\back.wav')"));
  DatabaseBrowser* b = Open();
  // The new song is appended after the four seeded rows, at index 4.
  Select(b->FullList(), 4);
  ASSERT_EQ(b->FullList()->topLevelItem(4)->text(1), "Back - Slash");
  QTest::mouseClick(b->Preview()->PlayButton(), Qt::LeftButton);
  EXPECT_TRUE(dialogs_.Messages().empty()) << dialogs_.Messages().front().toStdString();
  EXPECT_TRUE(context_.preview.Playing());
}

TEST_F(DatabaseBrowserTest, ASavedSongRewritesItsRowOrJoinsTheList) {
  DatabaseBrowser* b = Open();
  Database& songs = context_.databases.song_database;
  ASSERT_TRUE(songs.Execute("UPDATE music SET title = 'Again''s', bpm = 131 WHERE id = 2"));
  // ShowSavedSong re-reads the song by id and rewrites its existing row in place.
  b->ShowSavedSong("2");
  EXPECT_EQ(b->FullList()->topLevelItem(1)->text(1), "Ann - Again's");
  EXPECT_EQ(b->FullList()->topLevelItem(1)->text(7), "131.00");
  ASSERT_TRUE(
      songs.Execute("INSERT INTO music (artist, title, filename) VALUES "
                    "('New', 'Song', 'new.wav')"));
  // An id not yet listed is appended, selected, and raises the count to 5.
  b->ShowSavedSong(songs.LookupText("SELECT MAX(id) FROM music"));
  EXPECT_EQ(b->FullList()->topLevelItemCount(), 5);
  EXPECT_EQ(b->FullList()->currentItem()->text(1), "New - Song");
  EXPECT_EQ(b->RecordCount()->text(), "5 Records");

  // A later resize narrows the "Song" column.
  b->resize(800, 500);
  // The song column was 350 pixels wide at a width of 700 and narrows to 250 at 800. The Close
  // button keeps a 10-pixel margin from the right edge.
  EXPECT_EQ(b->FullList()->columnWidth(1), 250);
  EXPECT_EQ(b->CloseButton()->geometry(), QRect(690, 10, 100, 30));
}

TEST_F(DatabaseBrowserTest, AnEmptyLibraryRefusesPlayEditAndDelete) {
  ASSERT_TRUE(context_.databases.song_database.Execute("DELETE FROM music"));
  DatabaseBrowser* b = Open();
  EXPECT_EQ(b->RecordCount()->text(), "0 Records");
  // With no rows, Play reports an empty database, while Edit and Delete report that nothing is
  // selected.
  b->PlaySelected();
  b->EditSelected();
  b->DeleteSelected();
  EXPECT_EQ(dialogs_.Messages(), std::vector<QString>({"Action not allowed|The database is empty.",
                                                       "Action not allowed|Nothing selected",
                                                       "Action not allowed|Nothing selected"}));
}

}  // namespace
}  // namespace tw
