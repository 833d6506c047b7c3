/*
 * Tests the main window: its size rules, layout, menu and shortcuts, volume and dynamics controls,
 * and how it waits for secondary windows. The fixture fills each handler with a recorder, so every
 * callback the window makes lands in a vector or counter to check. Make builds and shows the
 * window for a given desktop size, then loads the session. Secondary windows such as the database
 * browser and the music library are found among the top-level widgets. They disable the main
 * window until they close.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/core/app_context.h"
#include "app/core/startup.h"
#include "app/icons.h"
#include "library/database_browser.h"
#include "library/music_library_window.h"
#include "support/screenshots.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Startup(context_, {})); }
  // Handlers are filled before construction because MainWindow is built from handlers_. With the
  // default 1280x800 desktop, the window opens at 1000x700.
  MainWindow& Make(QSize desktop = {1280, 800}) {
    handlers_.set_volume = [this](float v) { volumes_.push_back(v); };
    handlers_.set_dynamics = [this](bool on) { dynamics_.push_back(on); };
    handlers_.row_selected = [this](int row) { cued_.push_back(row); };
    handlers_.command = [this](MainCommand c) { commands_.push_back(c); };
    handlers_.shutdown = [this] { ++shutdowns_; };
    window_ = std::make_unique<MainWindow>(context_, handlers_, false, desktop);
    window_->show();
    // The session is loaded only after the window is shown.
    LoadSession(context_);
    return *window_;
  }
  void AddRows(int n) {
    for (int i = 0; i < n; ++i) {
      // Each row gets only its number, in column 0, which is enough for selection tests.
      window_->PlaylistList()->addTopLevelItem(new QTreeWidgetItem({QString::number(i + 1)}));
    }
  }

  testing::TempRoot root_;
  testing::ScriptedDialogs dialogs_;
  // context_ depends on root_ and dialogs_, which are declared and therefore built before it.
  AppContext context_{root_.Path(), dialogs_};
  MainWindow::Handlers handlers_;
  std::unique_ptr<MainWindow> window_;
  std::vector<float> volumes_;
  std::vector<bool> dynamics_;
  std::vector<int> cued_;
  std::vector<MainCommand> commands_;
  int shutdowns_ = 0;
};

TEST(MainWindowRules, SizeAndSongColumn) {
  // With true, the result is 1280x720 whatever the desktop. Otherwise a desktop of at least
  // 1024x768 gives 1000x700, and one short in either dimension gives the 680x440 minimum.
  EXPECT_EQ(MainWindow::InitialSize(true, {800, 600}), QSize(1280, 720));
  EXPECT_EQ(MainWindow::InitialSize(false, {1024, 768}), QSize(1000, 700));
  EXPECT_EQ(MainWindow::InitialSize(false, {1000, 768}), QSize(680, 440));
  EXPECT_EQ(MainWindow::InitialSize(false, {1920, 700}), QSize(680, 440));
  // Up to 850 pixels the column is width - 380, so 850 gives 470. Above that it is width - 520, so
  // 851 gives 331 and 1000 gives 480.
  EXPECT_EQ(MainWindow::SongColumnWidth(850), 470);
  EXPECT_EQ(MainWindow::SongColumnWidth(851), 331);
  EXPECT_EQ(MainWindow::SongColumnWidth(1000), 480);
}

TEST_F(MainWindowTest, ControlsStartAsTheTableSays) {
  MainWindow& w = Make();
  EXPECT_EQ(w.windowTitle(), "Tunewright");
  EXPECT_EQ(w.size(), QSize(1000, 700));
  EXPECT_EQ(w.minimumSize(), QSize(680, 440));
  EXPECT_EQ(w.windowIcon().pixmap(32).toImage(), LogoPixmap(32).toImage());
  EXPECT_EQ(w.MenuButton()->geometry(), QRect(10, 15, 18, 22));
  EXPECT_EQ(w.PlayButton()->toolTip(), "Play");
  // The position slider stretches with the window, leaving 510 pixels of its 1000-pixel width.
  EXPECT_EQ(w.PositionSlider()->geometry(), QRect(440, 15, 1000 - 510, 20));
  EXPECT_EQ(w.RemainingLabel()->geometry(), QRect(1000 - 60, 15, 40, 20));
  EXPECT_EQ(w.ElapsedLabel()->text(), "00:00");
  EXPECT_EQ(w.RemainingLabel()->text(), "-00:00");
  EXPECT_EQ(w.PlaylistList()->geometry(), QRect(0, 55, 1000, 500));
  EXPECT_EQ(w.PlaylistList()->columnWidth(1), 480);
  EXPECT_EQ(w.PlaylistList()->headerItem()->text(5), "Playback BPM");
  // These controls stay hidden until a button or a playing song shows them.
  for (QWidget* hidden :
       {static_cast<QWidget*>(w.PauseButton()), static_cast<QWidget*>(w.DynamicsOffButton()),
        static_cast<QWidget*>(w.VolumeSlider()), static_cast<QWidget*>(w.FadeSlider()),
        static_cast<QWidget*>(w.FlagImage()), static_cast<QWidget*>(w.LevelMeter())}) {
    EXPECT_TRUE(hidden->isHidden());
  }
  EXPECT_FALSE(w.FadeSlider()->isEnabled());
  // The slider runs 0 to 150 and is handed on divided by 100, so 75 is a volume of 0.75.
  EXPECT_EQ(w.VolumeSlider()->value(), 75);
  EXPECT_EQ(w.VolumeSlider()->maximum(), 150);
  testing::MaybeSaveScreenshot(w, "main_window");
}

TEST_F(MainWindowTest, TitleSaysWhenTheRunHasNoSound) {
  // no_sound must be set before Make, because the title is read when the window is built.
  context_.no_sound = true;
  EXPECT_EQ(Make().windowTitle(), "Tunewright (no sound)");
}

TEST_F(MainWindowTest, MenuHasElevenCommandsWithShortcuts) {
  MainWindow& w = Make();
  const QList<QAction*> actions = w.Menu()->actions();
  ASSERT_EQ(actions.size(), kMainCommandCount);
  const char* texts[] = {"&Load playlist",
                         "&Save playlist",
                         "&Export mix to audiofile",
                         "Create &random playlist",
                         "Create &custom playlist",
                         "&Music library",
                         "&Database",
                         "&Preferences",
                         "&Help",
                         "&About",
                         "E&xit"};
  const char* keys[] = {"Ctrl+L", "Ctrl+S", "Ctrl+E", "Ctrl+R", "Ctrl+C", "Ctrl+M",
                        "Ctrl+D", "Ctrl+P", "Ctrl+H", "Ctrl+A", "Ctrl+X"};
  for (int i = 0; i < kMainCommandCount; ++i) {
    EXPECT_EQ(actions[i]->text(), texts[i]);
    EXPECT_EQ(actions[i]->shortcut(), QKeySequence(keys[i]));
    EXPECT_FALSE(actions[i]->icon().isNull());
  }
  // Triggering the fourth action runs the random-playlist command through the command handler.
  actions[3]->trigger();
  EXPECT_EQ(commands_, std::vector<MainCommand>{MainCommand::kRandomPlaylist});
}

TEST_F(MainWindowTest, MenuButtonOpensTheMenuOnlyWhenItIsClosed) {
  MainWindow& w = Make();
  w.MenuButton()->click();
  ASSERT_TRUE(w.Menu()->isVisible());
  const QPoint at = w.Menu()->pos();
  // The menu opens at the window's frame position plus 3,86.
  EXPECT_EQ(at, w.pos() + QPoint(3, 86));  // from the outer frame, not the inner area
  // A press that reaches the button while the menu is open does not open a second one.
  w.move(w.pos() + QPoint(50, 50));
  // Moving the window and clicking again leaves the open menu where it was, so no second menu
  // opens.
  w.MenuButton()->click();
  EXPECT_TRUE(w.Menu()->isVisible());
  EXPECT_EQ(w.Menu()->pos(), at);
  w.Menu()->close();
  w.MenuButton()->click();
  EXPECT_TRUE(w.Menu()->isVisible());
  w.Menu()->close();
}

TEST_F(MainWindowTest, APressOnTheButtonWhileTheMenuIsOpenOnlyClosesIt) {
  MainWindow& w = Make();
  QToolButton* button = w.MenuButton();
  QMenu* menu = w.Menu();
  const QPoint on_button = button->mapTo(&w, button->rect().center());
  auto press_on_open_menu = [&](QPoint in_window) {
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, on_button);
    EXPECT_TRUE(menu->isVisible());
    // Through the windows, as a real mouse goes: the open menu takes the press and closes.
    QTest::mousePress(menu->windowHandle(), Qt::LeftButton, {},
                      menu->mapFromGlobal(w.mapToGlobal(in_window)));
    QApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, in_window);
    QApplication::processEvents();
  };
  // The toolkit replays such a press to the widget under the pointer unless the menu forbids
  // it; replayed onto the button it would open the menu again. (The replay needs a pointer
  // grab that the headless platform does not make, so the menu's say is what is checked.)
  press_on_open_menu(on_button);
  // A press on the menu button sets WA_NoMouseReplay, so the closing press is not replayed onto
  // the button.
  EXPECT_TRUE(menu->testAttribute(Qt::WA_NoMouseReplay));
  EXPECT_FALSE(menu->isVisible());
  // Elsewhere the press still reaches what lies under the pointer.
  press_on_open_menu(w.PlaylistList()->geometry().center());
  // A press elsewhere leaves replay allowed, so it still reaches the widget under the pointer.
  EXPECT_FALSE(menu->testAttribute(Qt::WA_NoMouseReplay));
  QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, on_button);
  EXPECT_TRUE(menu->isVisible());
  menu->close();
}

TEST_F(MainWindowTest, AShortcutReachesItsCommand) {
  MainWindow& w = Make();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(commands_, std::vector<MainCommand>{MainCommand::kRandomPlaylist});
}

// The database browser opens over the main window, which stays disabled and will not close
// until the browser has.
TEST_F(MainWindowTest, TheDatabaseCommandOpensTheBrowser) {
  MainWindow& w = Make();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // Ctrl+D opens the browser from inside the window and does not pass through the command handler.
  QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(commands_.empty());
  QPointer<DatabaseBrowser> browser;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* b = dynamic_cast<DatabaseBrowser*>(top)) browser = b;
  }
  ASSERT_TRUE(browser);
  EXPECT_TRUE(browser->isVisible());
  EXPECT_FALSE(w.isEnabled());
  EXPECT_TRUE(w.HasOpenSecondary());
  // Closing the browser re-enables the window and clears the secondary flag once deletes are
  // flushed.
  browser->CloseButton()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(browser);
  EXPECT_TRUE(w.isEnabled());
  EXPECT_FALSE(w.HasOpenSecondary());
}

TEST_F(MainWindowTest, TheMusicLibraryCommandOpensItsWindow) {
  MainWindow& w = Make();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(&w, Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(commands_.empty());
  QPointer<MusicLibraryWindow> library;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* l = dynamic_cast<MusicLibraryWindow*>(top)) library = l;
  }
  ASSERT_TRUE(library);
  EXPECT_EQ(library->windowTitle(), "Tunewright - Music library");
  EXPECT_FALSE(w.isEnabled());
  library->CloseButton()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(library);
  EXPECT_TRUE(w.isEnabled());
}

TEST_F(MainWindowTest, VolumeAndDynamicsButtons) {
  MainWindow& w = Make();
  w.VolumeButton()->click();
  EXPECT_TRUE(w.VolumeSlider()->isVisible());
  w.VolumeSlider()->setValue(150);
  w.VolumeSlider()->setValue(0);
  // Dividing the slider by 100 turns 150 into 1.5 and 0 into 0.0.
  EXPECT_EQ(volumes_, (std::vector<float>{1.5f, 0.0f}));
  w.VolumeButton()->click();
  EXPECT_TRUE(w.VolumeSlider()->isHidden());

  // The on and off buttons swap visibility. Each click reports the new state.
  w.DynamicsOnButton()->click();
  EXPECT_TRUE(w.DynamicsOnButton()->isHidden());
  EXPECT_TRUE(w.DynamicsOffButton()->isVisible());
  w.DynamicsOffButton()->click();
  EXPECT_TRUE(w.DynamicsOnButton()->isVisible());
  EXPECT_EQ(dynamics_, (std::vector<bool>{true, false}));
}

TEST_F(MainWindowTest, SelectionCuesOnlyOnceTheSessionIsRestored) {
  MainWindow& w = Make();
  // Selections are not cued while session_cue is false. The first selection change shows this.
  context_.session_cue = false;
  AddRows(3);
  w.PlaylistList()->setCurrentItem(w.PlaylistList()->topLevelItem(1));
  EXPECT_TRUE(cued_.empty());
  context_.session_cue = true;
  w.PlaylistList()->setCurrentItem(w.PlaylistList()->topLevelItem(2));
  // The handler receives the row index of the new current item.
  EXPECT_EQ(cued_, std::vector<int>{2});
  EXPECT_EQ(w.SelectedRow(), 2);
}

TEST_F(MainWindowTest, ClosingWaitsForSecondaryWindows) {
  MainWindow& w = Make();
  // The About window counts as a secondary window. Until it closes, the main window is disabled
  // and refuses to close.
  w.Run(MainCommand::kAbout);
  EXPECT_FALSE(w.isEnabled());
  EXPECT_FALSE(w.close());
  EXPECT_EQ(shutdowns_, 0);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowTitle() == "Tunewright - About") top->close();
  }
  EXPECT_TRUE(w.isEnabled());
  EXPECT_TRUE(w.close());
  // The shutdown handler runs only when close succeeds.
  EXPECT_EQ(shutdowns_, 1);
}

TEST_F(MainWindowTest, PanelFollowsSleeveAndFlag) {
  MainWindow& w = Make();
  // The panel starts below the playlist, which is 500 pixels tall starting at y = 55.
  const int bottom = 55 + 500;
  EXPECT_EQ(w.NowPlayingLine(0)->geometry(), QRect(20, bottom + 33, 1000 - 280, 25));
  w.FlagImage()->show();
  w.LayOut();
  EXPECT_EQ(w.NowPlayingLine(2)->geometry(), QRect(60, bottom + 93, 1000 - 230, 25));
  EXPECT_EQ(w.FlagImage()->pos(), QPoint(20, bottom + 93));
  w.SleeveImage()->show();
  w.resize(800, 600);
  // At a height of 600 the list shrinks to 400 pixels.
  const int small_bottom = 55 + 400;
  // A shown sleeve shifts the lines right by 110. The flag sits at x = 130 beside it.
  EXPECT_EQ(w.NowPlayingLine(1)->geometry(), QRect(130, small_bottom + 63, 800 - 280, 25));
  EXPECT_EQ(w.NowPlayingLine(2)->geometry(), QRect(170, small_bottom + 93, 800 - 320, 25));
  EXPECT_EQ(w.FlagImage()->pos(), QPoint(130, small_bottom + 93));
  EXPECT_EQ(w.SleeveImage()->pos(), QPoint(20, 600 - 120));
  // 800 is at most 850, so the song column is 800 - 380 = 420.
  EXPECT_EQ(w.PlaylistList()->columnWidth(1), 800 - 380);
}

}  // namespace
}  // namespace tw
