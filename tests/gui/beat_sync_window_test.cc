// The beat sync test window opened from the record editor: its controls as the editor's record
// and fields give them, Play and Stop of both frames over TestMixer rendered by hand, the
// section end reaching the display through the tick, and a record left as it was.
#include "editor/beat_sync_window.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/core/app_context.h"
#include "app/core/startup.h"
#include "audio/mix_fixture.h"
#include "data/song_statements.h"
#include "editor/record_editor_window.h"
#include "support/print_qstring.h"
#include "support/screenshots.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw::editor {
namespace {

class BeatSyncWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No output pulls TestMixer: the test renders it by hand.
    StartupHooks hooks;
    hooks.start_audio = [](AppContext& c) { return c.audio.Start(engine::OutputChoice::kNone); };
    ASSERT_TRUE(Startup(context_, hooks));
    music_ = root_.File("music/");
    ASSERT_TRUE(QDir().mkpath(music_));
    context_.preferences.Path_audiofiles = music_;
    testing::ClickSong click;
    click.first_beat = 0;
    click.beats = 31;
    for (int k = 0; k < 32; ++k) click.beat_times.push_back(k * 0.5);
    ASSERT_TRUE(testing::WriteClickSong(context_.paths.BeatsFile(), click));
    ASSERT_TRUE(testing::WriteClickSong(music_ + "song.wav", song_));
    opener_.resize(900, 600);
    opener_.show();
  }
  void TearDown() override {
    if (beat_window_) beat_window_->CloseBeatSyncTest();
    if (editor_) editor_->CloseEditor();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    context_.audio.Stop();
  }

  // Intro on beats 0 to 32 with a loop, break on beats 40 to 72.
  QString InsertSong() {
    SongRecord r;
    r.artist = "Don't";
    r.title = "Title";
    r.bpm = 120;
    r.filename = "song.wav";
    r.introstart = static_cast<float>(song_.Beat(0));
    r.introend = static_cast<float>(song_.Beat(28));
    r.introloopstart = static_cast<float>(song_.Beat(4));
    r.introloopend = static_cast<float>(song_.Beat(8));
    r.introlooprepeat = 1;
    r.breakstart = static_cast<float>(song_.Beat(40));
    r.breakend = static_cast<float>(song_.Beat(72));
    r.year = 1999;
    Database& songs = context_.databases.song_database;
    EXPECT_TRUE(songs.Execute(SongInsertStatement(r)));
    return songs.LookupText("SELECT MAX(id) FROM music");
  }

  RecordEditorWindow* OpenEditor() {
    editor_ = RecordEditorWindow::Open(context_, &opener_, RecordEditorWindow::Mode::kEdit,
                                       music_ + "song.wav");
    if (editor_) {
      editor_->Loader()->Wait();
      editor_->Tick();
    }
    return editor_;
  }

  BeatSyncWindow* PressBeatSyncTest() {
    QTest::mouseClick(editor_->findChild<QPushButton*>("Beat sync test"), Qt::LeftButton);
    beat_window_ = static_cast<BeatSyncWindow*>(editor_->BeatTestWindow());
    return beat_window_;
  }

  // Pulls TestMixer as the output would, until the test has stopped it.
  void RenderUntilStopped(double max_seconds) {
    std::vector<float> block(2 * 4096);
    engine::Engine& engine = context_.audio.engine();
    for (double done = 0; done < max_seconds; done += 4096.0 / testing::kRate) {
      if (engine.State(context_.audio.test_mixer()) != engine::PlayState::kPlaying) return;
      engine.PullOutput(block.data(), 4096);
    }
  }

  testing::TempRoot root_;
  testing::ScriptedDialogs dialogs_;
  AppContext context_{root_.Path(), dialogs_};
  QString music_;
  testing::ClickSong song_;
  QWidget opener_;
  QPointer<RecordEditorWindow> editor_;
  QPointer<BeatSyncWindow> beat_window_;
};

TEST_F(BeatSyncWindowTest, OpensOverTheEditorPlaysBothSectionsAndLeavesTheRecordAsItWas) {
  const QString id = InsertSong();
  ASSERT_NE(OpenEditor(), nullptr);
  // Typed, not saved: the label shows it, the record and the row keep theirs.
  editor_->findChild<QLineEdit*>("Artist")->setText("New artist");
  const SongRecord before = editor_->Song().record;

  BeatSyncWindow* w = PressBeatSyncTest();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(editor_->isEnabled());
  EXPECT_EQ(w->windowTitle(), "Tunewright - Database - Edit record - Beat sync test");
  EXPECT_EQ(w->size(), QSize(550, 230));
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_EQ(w->findChild<QLabel*>("Song")->text(), "NEW ARTIST - TITLE");
  // 14 s of intro plus a 2 s loop once more: 16 s; the break 16 s.
  EXPECT_EQ(w->findChild<QLabel*>("Intro Remaining")->text(), "-00:16");
  EXPECT_EQ(w->findChild<QSlider*>("Intro Progress")->maximum(), 16000);
  EXPECT_FALSE(w->findChild<QSlider*>("Intro Progress")->isEnabled());
  EXPECT_EQ(w->findChild<QSlider*>("Volume")->value(), 75);
  std::vector<QString> frames;
  for (QGroupBox* g : w->findChildren<QGroupBox*>()) frames.push_back(g->title());
  EXPECT_EQ(frames, (std::vector<QString>{"Intro beat sync test", "Break beat sync test"}));

  // Play of the intro, then of the break: the intro's test ends and its frame resets.
  QTest::mouseClick(w->findChild<QToolButton*>("Intro Play"), Qt::LeftButton);
  EXPECT_EQ(w->Test().Playing(), TestSection::kIntro);
  EXPECT_TRUE(w->TimerActive(TestSection::kIntro));
  w->BeatTestTick(TestSection::kIntro);
  EXPECT_EQ(w->findChild<QSlider*>("Intro Progress")->value(), 1);
  QTest::mouseClick(w->findChild<QToolButton*>("Break Play"), Qt::LeftButton);
  EXPECT_EQ(w->Test().Playing(), TestSection::kBreak);
  EXPECT_FALSE(w->TimerActive(TestSection::kIntro));
  EXPECT_EQ(w->findChild<QSlider*>("Intro Progress")->value(), 0);
  EXPECT_EQ(w->findChild<QLabel*>("Intro Remaining")->text(), "-00:16");
  EXPECT_TRUE(w->TimerActive(TestSection::kBreak));
  w->BeatTestTick(TestSection::kBreak);
  testing::MaybeSaveScreenshot(*w, "beat_sync_test");

  // The break plays to its end, where the test stops itself; the next tick resets the frame.
  RenderUntilStopped(20);
  EXPECT_FALSE(w->Test().Playing().has_value());
  w->BeatTestTick(TestSection::kBreak);
  EXPECT_FALSE(w->TimerActive(TestSection::kBreak));
  EXPECT_EQ(w->findChild<QSlider*>("Break Progress")->value(), 0);

  // Stop when nothing plays does nothing; the volume slider is harmless then too.
  QTest::mouseClick(w->findChild<QToolButton*>("Intro Stop"), Qt::LeftButton);
  w->findChild<QSlider*>("Volume")->setValue(0);
  QTest::mouseClick(w->findChild<QToolButton*>("Intro Play"), Qt::LeftButton);
  ASSERT_EQ(w->Test().Playing(), TestSection::kIntro);

  // The editor does not close while the test is open.
  EXPECT_FALSE(editor_->close());
  EXPECT_FALSE(editor_.isNull());

  // Close stops the test, closes the window and gives the editor back, its record untouched.
  QTest::mouseClick(w->findChild<QPushButton*>("Close"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(beat_window_.isNull());
  EXPECT_TRUE(editor_->isEnabled());
  EXPECT_EQ(editor_->BeatTestWindow(), nullptr);
  EXPECT_NE(context_.audio.engine().State(context_.audio.test_mixer()),
            engine::PlayState::kPlaying);
  const SongRecord& after = editor_->Song().record;
  EXPECT_EQ(after.artist, before.artist);
  EXPECT_EQ(after.introloopend, before.introloopend);
  EXPECT_EQ(after.introlooprepeat, before.introlooprepeat);
  EXPECT_EQ(after.breakbeatlist, before.breakbeatlist);
  EXPECT_EQ(
      context_.databases.song_database.LookupText("SELECT artist FROM music WHERE id='" + id + "'"),
      "Don't");
  EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(BeatSyncWindowTest, ValidationErrorsKeepTheWindowClosed) {
  InsertSong();
  ASSERT_NE(OpenEditor(), nullptr);
  editor_->findChild<QComboBox*>("Marker")->setCurrentText("Break end");
  QTest::mouseClick(editor_->findChild<QPushButton*>("Delete"), Qt::LeftButton);
  EXPECT_EQ(PressBeatSyncTest(), nullptr);
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_TRUE(dialogs_.Messages()[0].startsWith("Action not allowed|"));
  EXPECT_TRUE(dialogs_.Messages()[0].contains("- Break end marker not set"));
  EXPECT_TRUE(editor_->isEnabled());
}

// A song label from the file name, in Add mode; a song file gone since the editor opened and an
// unreadable click track start nothing and say nothing.
TEST_F(BeatSyncWindowTest, AddModeLabelAndFilesThatCannotBeOpened) {
  editor_ = RecordEditorWindow::Open(context_, &opener_, RecordEditorWindow::Mode::kAdd,
                                     music_ + "song.wav", "120.00");
  ASSERT_NE(editor_, nullptr);
  editor_->Loader()->Wait();
  editor_->Tick();
  BeatTestSource source{editor_->Song().record, "", "Title", editor_->windowTitle()};
  source.record.introstart = 0.5f;
  source.record.introend = 16.5f;
  auto* w = new BeatSyncWindow(context_, editor_, source);
  beat_window_ = w;
  EXPECT_EQ(w->windowTitle(), "Tunewright - Database - Add record - Beat sync test");
  EXPECT_EQ(w->findChild<QLabel*>("Song")->text(), "song.wav");
  EXPECT_FALSE(editor_->isEnabled());

  ASSERT_TRUE(QFile::remove(context_.paths.BeatsFile()));
  root_.Write("assets/beats.wav", "RIFF");
  w->StartBeatTest(TestSection::kIntro);
  EXPECT_FALSE(w->Test().Playing().has_value());
  EXPECT_FALSE(w->TimerActive(TestSection::kIntro));
  ASSERT_TRUE(QFile::remove(music_ + "song.wav"));
  w->StartBeatTest(TestSection::kIntro);
  EXPECT_FALSE(w->Test().Playing().has_value());
  EXPECT_TRUE(dialogs_.shown().empty());
  w->CloseBeatSyncTest();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(editor_->isEnabled());
}

}  // namespace
}  // namespace tw::editor
