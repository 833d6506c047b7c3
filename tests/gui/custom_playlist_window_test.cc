// The custom playlist builder in the main window: a playlist built by hand through the window
// keeps the generator's rules and loads as the playlist.
#include "app/custom_playlist_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/core/app_context.h"
#include "app/core/startup.h"
#include "app/main_window.h"
#include "app/player.h"
#include "data/song_statements.h"
#include "engine/decode_fixtures.h"
#include "support/playlist_rules_check.h"
#include "support/print_qstring.h"
#include "support/screenshots.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"
#include "widgets/preview_bar.h"

namespace tw {
namespace {

constexpr double kFileSeconds = 8;

class CustomPlaylistWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Startup(context_, {}));
    music_ = root_.File("music/");
    ASSERT_TRUE(QDir().mkpath(music_));
    // Ten songs 120 to 123.6 BPM: Ann, BOB and Other, basses in some intros and breaks; an
    // 8 s file each with its intro at 1-2 s, its break at 5-6 s and a skip region at 3-4 s.
    const std::vector<int16_t> silence(static_cast<size_t>(2 * 44100 * kFileSeconds), 0);
    for (int i = 0; i < 10; ++i) {
      SongRecord r;
      r.artist = i % 4 == 3 ? "Other" : (i % 2 ? "Ann" : "BOB");
      r.title = "Song " + QString::number(i);
      r.bpm = 120 + 0.4f * static_cast<float>(i);
      r.filename = QString("song%1.wav").arg(i);
      r.introstart = 1;
      r.introend = 2;
      r.skipstart = 3;
      r.skipend = 4;
      r.breakstart = 5;
      r.breakend = 6;
      r.introlooprepeat = r.breaklooprepeat = 1;
      r.breakbass = i % 3 == 0;
      r.introbass = i % 2 == 0;
      ASSERT_TRUE(context_.databases.song_database.Execute(SongInsertStatement(r)));
      if (i != 9) {  // the last song's file is missing
        ASSERT_TRUE(test::WriteWav((music_ + r.filename).toStdString(), silence, 2));
      }
    }
    WritePreferences({
        {"Directories Windows", {{"Path_audiofiles", music_}}},
        {"Playlist length",
         {{"Minimum_number_of_songs", "5"},
          {"Maximum_number_of_songs", "5"},
          {"Minimum_playback_time", "0 minutes"},
          {"Maximum_playback_time", "Infinite"}}},
        {"Song length", {{"Shorten_songs", "Random"}}},
        {"Speed",
         {{"Maximum_BPM_distance", "1.0"},
          {"Pitch_reset", "0.5"},
          {"BPM_order_of_songs", "Random"},
          {"BPM_of_first_song", "Random"}}},
        {"Repeating", {{"Unique_songs_before_repeating", "2"}}},
        {"Filter", {{"Artists", "ann|bob"}}},  // lower case, as the preferences offer them
        {"Transitions", {{"Combine_basses", "No"}}},
    });
    LoadSession(context_);
    ASSERT_TRUE(StartAudio(context_, engine::OutputChoice::kNull).isEmpty());

    MainWindow::Handlers h;
    h.play = [this] { player_->Play(); };
    h.pause = [this] { player_->Pause(); };
    h.stop = [this] {
      ++stops_;
      player_->Stop();
    };
    h.row_selected = [this](int row) { player_->RowSelected(row); };
    h.playlist_services = [this] { return player_->Services(); };
    window_ = std::make_unique<MainWindow>(context_, h, false, QSize(1280, 800));
    player_ = std::make_unique<Player>(context_, *window_);
    context_.session_cue = true;
    window_->setGeometry(100, 100, 1000, 700);
    window_->show();
  }

  void TearDown() override {
    if (builder_) builder_->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    player_.reset();
    window_.reset();
  }

  void WritePreferences(const std::map<QString, std::map<QString, QString>>& groups) {
    auto writer = OpenPreferencesFile(context_.paths);
    ASSERT_TRUE(writer.has_value());
    for (const auto& [group, keys] : groups) {
      writer->SelectGroup(group);
      for (const auto& [key, value] : keys) writer->WriteText(key, value);
    }
    ASSERT_TRUE(writer->Close());
  }

  // Runs the menu command through its shortcut and finds the builder it opened.
  CustomPlaylistWindow* Open() {
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_C, Qt::ControlModifier);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* b = dynamic_cast<CustomPlaylistWindow*>(top); b && b->isVisible()) builder_ = b;
    }
    if (builder_) {
      builder_->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(builder_));
    }
    return builder_;
  }

  static QStringList Column(QTreeWidget* list, int column) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
    return out;
  }

  testing::TempRoot root_;
  testing::ScriptedDialogs dialogs_;
  AppContext context_{root_.Path(), dialogs_};
  QString music_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Player> player_;
  QPointer<CustomPlaylistWindow> builder_;
  int stops_ = 0;
};

TEST_F(CustomPlaylistWindowTest, AFiveSongPlaylistBuiltByHandKeepsTheGeneratorsRules) {
  CustomPlaylistWindow* b = Open();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->windowTitle(), "Tunewright - Create custom playlist");
  EXPECT_EQ(stops_, 1);
  EXPECT_FALSE(window_->isEnabled());
  EXPECT_TRUE(window_->HasOpenSecondary());
  EXPECT_EQ(b->geometry(), QRect(window_->geometry().topLeft() + QPoint(40, 40), QSize(1000, 700)));
  EXPECT_EQ(b->Picklist()->geometry(), QRect(10, 75, 480, 520));
  EXPECT_EQ(b->CustomList()->geometry(), QRect(510, 75, 480, 565));
  EXPECT_EQ(b->CustomList()->columnWidth(1), 110);
  // Every song of Ann and BOB; Other is filtered out.
  EXPECT_EQ(b->PicklistFrame()->title(), "Picklist (8 matches)");
  EXPECT_EQ(b->Picklist()->currentItem(), b->Picklist()->topLevelItem(0));

  // Each pick takes a different row: by a double click, or by "Add >>" after a search.
  const int rows[] = {4, 1, 0, 2, 1};
  for (int pick = 0; pick < 5; ++pick) {
    QTreeWidget* list = b->Picklist();
    ASSERT_GT(list->topLevelItemCount(), 0) << "pick " << pick;
    const int row = std::min(rows[pick], list->topLevelItemCount() - 1);
    QTreeWidgetItem* item = list->topLevelItem(row);
    list->setCurrentItem(item);
    if (pick % 2 == 0) {
      list->scrollToItem(item);
      const QPoint at = list->visualItemRect(item).center();
      // The view takes a double click for one only after a click on the same row.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
      QCoreApplication::processEvents();  // the add waits for the click to finish
    } else {
      QTest::mouseClick(b->AddButton(), Qt::LeftButton);
    }
    ASSERT_EQ(b->CustomList()->topLevelItemCount(), pick + 1) << dialogs_.Messages().size();
    EXPECT_TRUE(b->CustomList()->selectedItems().isEmpty());
  }
  EXPECT_EQ(Column(b->CustomList(), 0), QStringList({"001", "002", "003", "004", "005"}));

  // The sixth song is refused, and nothing changes.
  const QString text = b->Builder().Text();
  if (b->Picklist()->topLevelItemCount() > 0) {
    QTest::mouseClick(b->AddButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0],
              "Action not allowed|According to the preferences, the custom playlist may not "
              "contain more than 5 songs");
    EXPECT_EQ(dialogs_.shown()[0].icon, DialogIcon::kError);
    EXPECT_EQ(b->Builder().Text(), text);
  }
  std::vector<QStringList> shown;
  for (int c = 0; c < 7; ++c) shown.push_back(Column(b->CustomList(), c));
  testing::MaybeSaveScreenshot(*b, "custom_playlist_window");

  QTest::mouseClick(b->ApplyButton(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(builder_);
  EXPECT_TRUE(window_->isEnabled());

  // Loaded and stored as the session's playlist: the text keeps every rule, and the main list
  // shows what the builder showed.
  ASSERT_EQ(context_.playlist.size(), 5);
  Preferences stored;
  LoadPreferences(context_.paths, context_.catalogue, stored);
  EXPECT_EQ(stored.IDs, text);
  const std::vector<std::string> broken = testing::BrokenPlaylistRules(
      context_.databases.song_database, context_.preferences, text, kFileSeconds);
  EXPECT_TRUE(broken.empty()) << text.toStdString() << ": " << broken.front();
  for (int c = 0; c < 7; ++c) EXPECT_EQ(Column(window_->PlaylistList(), c), shown[c]) << c;
  EXPECT_EQ(window_->SelectedRow(), 0);

  // It plays as a mix.
  window_->PlayButton()->click();
  EXPECT_EQ(context_.audio.engine().State(context_.audio.main_mixer()),
            engine::PlayState::kPlaying);
}

TEST_F(CustomPlaylistWindowTest, SearchOrderRemovalPreviewAndRefusals) {
  CustomPlaylistWindow* b = Open();
  ASSERT_NE(b, nullptr);
  b->OrderBox()->setCurrentText("BPM");
  EXPECT_EQ(Column(b->Picklist(), 0), QStringList({"120.00", "120.40", "120.80", "121.60", "122.00",
                                                   "122.40", "123.20", "123.60"}));
  // A search shows the search list over the picklist; every word must match.
  b->SearchField()->setFocus();
  EXPECT_EQ(b->SearchField()->text(), "");
  QTest::keyClicks(b->SearchField(), "ann song");
  EXPECT_TRUE(b->SearchActive());
  EXPECT_TRUE(b->SearchList()->isVisible());
  EXPECT_TRUE(b->SearchField()->hasFocus());
  EXPECT_EQ(Column(b->SearchList(), 1),
            QStringList({"ANN - SONG 1", "ANN - SONG 5", "ANN - SONG 9"}));
  EXPECT_EQ(b->PicklistFrame()->title(), "Picklist (3 matches)");

  // The song whose file is missing cannot be previewed; one with a file can.
  b->SearchList()->setCurrentItem(b->SearchList()->topLevelItem(2));
  b->PlayPreview();
  EXPECT_EQ(dialogs_.Messages().back(), "Action not allowed|The file does not exist.");
  b->SearchList()->setCurrentItem(b->SearchList()->topLevelItem(0));
  b->PlayPreview();
  EXPECT_TRUE(context_.preview.Exists());
  EXPECT_TRUE(b->Preview()->TickRunning());

  // Adding from the search list (120.4 BPM) narrows the search list too, not only the
  // picklist: 120.4 +- 1 leaves Ann's song 1 out (just added), and 5 and 9.
  QTest::mouseClick(b->AddButton(), Qt::LeftButton);
  EXPECT_FALSE(context_.preview.Exists());
  EXPECT_EQ(Column(b->CustomList(), 1), QStringList{"ANN - SONG 1"});
  EXPECT_EQ(b->SearchList()->topLevelItemCount(), 0);
  EXPECT_EQ(Column(b->Picklist(), 0), QStringList({"120.00", "120.80"}));
  b->AddSelected();
  EXPECT_EQ(dialogs_.Messages().back(), "Action not allowed|The picklist is empty.");
  b->PlayPreview();
  EXPECT_EQ(dialogs_.Messages().back(), "Action not allowed|The picklist is empty.");

  // Emptying the field brings the picklist back.
  b->SearchField()->clear();
  EXPECT_FALSE(b->SearchActive());
  EXPECT_FALSE(b->SearchList()->isVisible());
  EXPECT_EQ(b->PicklistFrame()->title(), "Picklist (2 matches)");

  // A click in the custom list selects nothing.
  b->CustomList()->setCurrentItem(b->CustomList()->topLevelItem(0));
  EXPECT_TRUE(b->CustomList()->selectedItems().isEmpty());

  // Too few songs: Apply refuses and the window stays.
  const size_t before = dialogs_.Messages().size();
  QTest::mouseClick(b->ApplyButton(), Qt::LeftButton);
  ASSERT_EQ(dialogs_.Messages().size(), before + 1);
  EXPECT_EQ(dialogs_.Messages().back(),
            "Custom playlist error|According to the preferences, the tracklist must have at "
            "least 5 songs");
  EXPECT_TRUE(builder_);
  EXPECT_TRUE(b->isVisible());

  // Removing the song offers every song again.
  QTest::mouseClick(b->RemoveButton(), Qt::LeftButton);
  EXPECT_EQ(b->CustomList()->topLevelItemCount(), 0);
  EXPECT_EQ(b->Picklist()->topLevelItemCount(), 8);

  // Cancel leaves the playlist as it was.
  QTest::mouseClick(b->CancelButton(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(builder_);
  EXPECT_TRUE(window_->isEnabled());
  EXPECT_TRUE(context_.playlist.empty());
}

TEST_F(CustomPlaylistWindowTest, AnEmptyLibraryIsRefused) {
  context_.databases.song_database.Execute("DELETE FROM music");
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(dialogs_.Messages(),
            std::vector<QString>{
                "Action not allowed|A custom playlist cannot be created because the database is "
                "empty.First add some songs to the database and try again."});
  EXPECT_EQ(dialogs_.shown()[0].icon, DialogIcon::kWarning);
  EXPECT_TRUE(window_->isEnabled());
  EXPECT_EQ(stops_, 0);
}

}  // namespace
}  // namespace tw
