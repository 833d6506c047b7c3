// The road a user takes to bring music into the mix, through the windows alone: from the main
// window's Database command to the browser, its preview and the record editor, and from a
// saved record to the next mix or random playlist that plays it.
#include <cmath>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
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
#include "audio/mix_export.h"
#include "audio/mix_fixture.h"
#include "data/preferences.h"
#include "data/song_record.h"
#include "editor/beat_sync_window.h"
#include "editor/core/record_validation.h"
#include "editor/record_editor_window.h"
#include "editor/waveform_canvas.h"
#include "library/core/demo_library.h"
#include "library/core/demo_song.h"
#include "library/database_browser.h"
#include "library/music_library_window.h"
#include "playlist/playlist_parser.h"
#include "support/print_qstring.h"
#include "support/scripted_dialogs.h"
#include "support/synthetic_song.h"
#include "support/temp_root.h"
#include "widgets/preview_bar.h"

namespace tw {
namespace {

using editor::BeatSyncWindow;
using editor::RecordEditorWindow;

template <typename T>
T* TopLevel() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* w = dynamic_cast<T*>(top)) return w;
  }
  return nullptr;
}

class AnnotationRoadTest : public ::testing::Test {
 protected:
  // Two short demo songs (122 and 123 BPM) without skips, loops or beat lists, and the player.
  void SetUp() override {
    ASSERT_TRUE(Startup(context_, {}));
    std::vector<demo::DemoSong> songs;
    for (int i : {3, 5}) {
      demo::DemoSong s = demo::DemoSongs()[static_cast<size_t>(i)];
      s.body_phrases = 2;
      s.skip_phrases = 0;
      songs.push_back(s);
    }
    QString error;
    ASSERT_EQ(CreateDemoLibrary(context_.paths, context_.databases, songs, &error), 2)
        << error.toStdString();
    LoadSession(context_);
    ASSERT_TRUE(StartAudio(context_, engine::OutputChoice::kNull).isEmpty());
    MainWindow::Handlers h;
    h.command = [this](MainCommand c) {
      if (player_) player_->Command(c);
    };
    window_ = std::make_unique<MainWindow>(context_, h, false, QSize(1280, 800));
    player_ = std::make_unique<Player>(context_, *window_);
    context_.session_cue = true;
    window_->show();
  }
  void TearDown() override {
    if (BeatSyncWindow* beat_test = TopLevel<BeatSyncWindow>()) beat_test->close();
    if (RecordEditorWindow* editor = TopLevel<RecordEditorWindow>()) editor->CloseEditor();
    if (DatabaseBrowser* browser = TopLevel<DatabaseBrowser>()) browser->close();
    if (MusicLibraryWindow* library = TopLevel<MusicLibraryWindow>()) library->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    player_.reset();
    window_.reset();
  }

  // Renders the playlist `text` as the export does; the mix's length in frames.
  int64_t MixFrames(const QString& text) {
    // The scheduler plays the program's playlist, as the export from the player does.
    EXPECT_TRUE(ParsePlaylistText(context_.databases.song_database, text, context_.playlist));
    MixExport mix(context_.audio, context_.scheduler, context_.playlist);
    QString error;
    EXPECT_TRUE(mix.Prepare(root_.File("mix.wav"), engine::EncoderFormat::kWav16, dialogs_, &error))
        << error.toStdString();
    mix.Start();
    while (mix.Running()) QTest::qWait(20);
    EXPECT_TRUE(mix.Finish(0.75f, false, &error)) << error.toStdString();
    EXPECT_TRUE(mix.Failure().isEmpty()) << mix.Failure().toStdString();
    return mix.rendered_frames();
  }

  DatabaseBrowser* OpenBrowser() {
    window_->Run(MainCommand::kDatabase);
    DatabaseBrowser* browser = TopLevel<DatabaseBrowser>();
    EXPECT_TRUE(browser && browser->isVisible());
    return browser;
  }

  // The editor the browser opened, with its waveform drawn.
  static RecordEditorWindow* LoadedEditor() {
    RecordEditorWindow* w = TopLevel<RecordEditorWindow>();
    if (!w) return nullptr;
    w->Loader()->Wait();
    w->Tick();
    EXPECT_TRUE(w->isVisible());
    return w;
  }

  static QToolButton* ToolButton(QWidget* window, const QString& tooltip) {
    for (QToolButton* b : window->findChildren<QToolButton*>()) {
      if (b->toolTip() == tooltip) return b;
    }
    return nullptr;
  }

  // As a user places a marker exactly: selects a second around the spot, zooms to it, clicks
  // the spot, adds the chosen marker and zooms out again.
  static void PlaceAt(RecordEditorWindow* w, const QString& caption, double seconds) {
    QWidget* canvas = w->Canvas();
    const int from = w->View().TimeToPixel(seconds - 0.5);
    const int to = w->View().TimeToPixel(seconds + 0.5);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(from, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(to, 10), canvas->mapToGlobal(QPointF(to, 10)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(to, 10));
    QTest::mouseClick(ToolButton(w, "Zoom to selection"), Qt::LeftButton);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(w->View().TimeToPixel(seconds), 10));
    w->findChild<QComboBox*>("Marker")->setCurrentText(caption);
    QTest::mouseClick(w->findChild<QPushButton*>("Add"), Qt::LeftButton);
    QTest::mouseClick(ToolButton(w, "Zoom full"), Qt::LeftButton);
  }

  testing::TempRoot root_;
  testing::ScriptedDialogs dialogs_;
  AppContext context_{root_.Path(), dialogs_};
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Player> player_;
};

TEST_F(AnnotationRoadTest, ABreakMovedByABarMovesTheNextMixsTransition) {
  const int64_t before = MixFrames("1,2|1,1");

  DatabaseBrowser* browser = OpenBrowser();
  ASSERT_TRUE(browser);
  QTreeWidget* list = browser->FullList();
  QTreeWidgetItem* first = list->findItems("1", Qt::MatchExactly, 0).value(0);
  ASSERT_TRUE(first);
  list->setCurrentItem(first);
  QTest::mouseClick(browser->Preview()->PlayButton(), Qt::LeftButton);
  EXPECT_TRUE(context_.preview.Playing());

  // The song is in the playlist just rendered: the browser asks first.
  dialogs_.AnswerNext(DialogAnswer::kYes);
  QTest::mouseClick(browser->EditButton(), Qt::LeftButton);
  EXPECT_EQ(dialogs_.Messages().size(), 1u);
  dialogs_.Clear();
  EXPECT_FALSE(context_.preview.Exists());
  RecordEditorWindow* w = LoadedEditor();
  ASSERT_TRUE(w);
  const SongRecord old = w->Song().record;
  const double beat = 60.0 / 122;
  ASSERT_NEAR(old.breakend - old.breakstart, 32 * beat, 1e-3);

  // A bar earlier: the end goes, the begin moves and the tempo completes the end again.
  w->findChild<QComboBox*>("Marker")->setCurrentText("Break end");
  QTest::mouseClick(w->findChild<QPushButton*>("Delete"), Qt::LeftButton);
  PlaceAt(w, "Break begin", old.breakstart - 4 * beat);
  EXPECT_TRUE(dialogs_.Messages().empty()) << dialogs_.Messages().front().toStdString();
  QTest::mouseClick(w->findChild<QPushButton*>("Save"), Qt::LeftButton);
  EXPECT_TRUE(dialogs_.Messages().empty()) << dialogs_.Messages().front().toStdString();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(TopLevel<RecordEditorWindow>());

  Playlist stored;
  ASSERT_TRUE(ParsePlaylistText(context_.databases.song_database, "1|1", stored));
  const PlaylistEntry& moved = stored.entries[0];
  EXPECT_NEAR(moved.breakstart, old.breakstart - 4 * beat, 0.002);
  EXPECT_NEAR(moved.breakend - moved.breakstart, 32 * beat, 0.002);
  EXPECT_EQ(moved.introstart, old.introstart);
  EXPECT_EQ(moved.introend, old.introend);
  browser->CloseButton()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window_->isEnabled());

  // The next song now comes in a bar earlier, and so the mix ends a bar earlier.
  const int64_t after = MixFrames("1,2|1,1");
  const double shift = (old.breakstart - moved.breakstart) * testing::kRate;
  EXPECT_NEAR(static_cast<double>(before - after), shift, 0.01 * shift + 100);
}

TEST_F(AnnotationRoadTest, ANewWavIsMarkedSavedAndPlayedInTheNextRandomPlaylist) {
  // A 122 BPM click song in the music folder, 200 beats from the second second on.
  testing::ClickSong click;
  click.bpm = 122;
  click.first_beat = 1;
  click.beats = 200;
  click.tone_hz = 330;
  click.tone_level = 4000;
  const QString path = context_.preferences.Path_audiofiles + "new song.wav";
  ASSERT_TRUE(testing::WriteClickSong(path, click));

  DatabaseBrowser* browser = OpenBrowser();
  ASSERT_TRUE(browser);
  dialogs_.ChooseNext(path);
  QTest::mouseClick(browser->AddButton(), Qt::LeftButton);
  RecordEditorWindow* w = LoadedEditor();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->findChild<QLineEdit*>("BPM")->text(), "122.00");

  // Intro and break completed to 32 beats by the tempo; then the break is shortened to 28
  // beats and a 4-beat loop repeated once makes it 32 again.
  PlaceAt(w, "Intro begin", click.Beat(0));
  PlaceAt(w, "Break begin", click.Beat(96));
  EXPECT_NEAR(w->Song().record.introend, click.Beat(32), 0.002);
  EXPECT_NEAR(w->Song().record.breakend, click.Beat(128), 0.002);
  dialogs_.AnswerNext(DialogAnswer::kYes);
  PlaceAt(w, "Break end", click.Beat(124));
  PlaceAt(w, "Break loop begin", click.Beat(120));
  PlaceAt(w, "Break loop end", click.Beat(124));
  EXPECT_EQ(dialogs_.Messages(),
            std::vector<QString>{"Warning|Are you sure you want to replace the break end marker?"});
  dialogs_.Clear();
  dialogs_.EnterNext("1");
  QTest::mouseClick(w->Canvas(), Qt::RightButton, {},
                    QPoint(w->View().TimeToPixel(click.Beat(122)), 10));
  EXPECT_EQ(w->Song().record.breaklooprepeat, 1);
  w->findChild<QLineEdit*>("Artist")->setText("Night \"Owl\"");
  w->findChild<QLineEdit*>("Title")->setText("Clicks");
  QTest::mouseClick(w->findChild<QPushButton*>("Save"), Qt::LeftButton);
  EXPECT_TRUE(dialogs_.Messages().empty()) << dialogs_.Messages().front().toStdString();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(TopLevel<RecordEditorWindow>());
  browser->CloseButton()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // What the record holds passes the validation as the command line runs it.
  Database& songs = context_.databases.song_database;
  const QString id = songs.LookupText("SELECT id FROM music WHERE filename = 'new song.wav'");
  ASSERT_EQ(id, "3");
  QueryResult row = songs.Query(QString(kSelectSongColumns) + " WHERE id = " + id);
  ASSERT_TRUE(row.NextRow());
  SongRecord record = ReadSongRecord(row);
  EXPECT_EQ(editor::ValidateRecord(record), "");
  EXPECT_NEAR(record.bpm, 122, 0.01);
  EXPECT_EQ(record.artist, "Night \"Owl\"");

  // Wide tempo steps and every combination allowed: a random playlist holds all three songs.
  std::optional<PreferencesWriter> prefs = OpenPreferencesFile(context_.paths);
  ASSERT_TRUE(prefs);
  prefs->SelectGroup("Speed");
  prefs->WriteText("Maximum BPM distance", "8.0");
  prefs->SelectGroup("Transitions");
  for (const char* key : {"Combine basses", "Combine vocals", "Combine melodies"}) {
    prefs->WriteText(key, "Yes");
  }
  ASSERT_TRUE(prefs->Close());
  window_->Run(MainCommand::kRandomPlaylist);
  EXPECT_TRUE(dialogs_.Messages().empty()) << dialogs_.Messages().front().toStdString();
  bool found = false;
  for (const PlaylistEntry& e : context_.playlist.entries) found |= e.filename == "new song.wav";
  EXPECT_TRUE(found) << context_.preferences.IDs.toStdString();
  EXPECT_EQ(window_->PlaylistList()->topLevelItemCount(), context_.playlist.size());
}

TEST_F(AnnotationRoadTest, AScannedFlacGetsItsSuggestionCheckedAgainstClicksAndSaved) {
  // A new folder in the music folder with a FLAC song: 32 bars at 122 BPM.
  const QString music = context_.preferences.Path_audiofiles;
  ASSERT_TRUE(QDir().mkpath(music + "new"));
  const test::SyntheticSong synthetic = test::SynthesizeSong(test::ShortSongPlan(122, 9));
  std::string written;
  ASSERT_TRUE(
      test::WriteSyntheticSong(synthetic, (music + "new/fresh").toStdString(), "flac", &written))
      << "flac is needed";

  window_->Run(MainCommand::kMusicLibrary);
  MusicLibraryWindow* library = TopLevel<MusicLibraryWindow>();
  ASSERT_TRUE(library);
  dialogs_.ChooseNext(music + "new");
  QTest::mouseClick(library->AddFolderButton(), Qt::LeftButton);
  ASSERT_TRUE(library->Scan());
  library->Scan()->Wait();
  library->Tick();
  // Beside the demo songs, catalogued as added when the library was made.
  ASSERT_EQ(library->FullList()->topLevelItemCount(), 3);
  QTreeWidgetItem* row = library->FullList()->findItems("fresh.flac", Qt::MatchExactly, 2).value(0);
  ASSERT_TRUE(row);
  EXPECT_NEAR(row->text(1).toDouble(), 122, 0.05);
  EXPECT_EQ(row->text(0), "No");

  // Into the record editor, which fills the markers from the analysis at once.
  library->FullList()->setCurrentItem(row);
  QTest::mouseClick(library->AddToDatabaseButton(), Qt::LeftButton);
  RecordEditorWindow* w = LoadedEditor();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->Analysis());
  w->Analysis()->Wait();
  w->SuggestTick();
  const double beat = 60.0 / 122;
  EXPECT_NEAR(w->Song().record.introstart, synthetic.truth.intro.start, beat);
  EXPECT_NEAR(w->Song().record.breakstart, synthetic.truth.brk.start, beat);
  w->findChild<QLineEdit*>("Artist")->setText("Fresh");
  w->findChild<QLineEdit*>("Title")->setText("Start");

  // The break against the program's own click track, then back to the editor.
  QFile::remove(context_.paths.BeatsFile());
  ASSERT_TRUE(QFile::copy(TW_SOURCE_DIR "/assets/beats.wav", context_.paths.BeatsFile()));
  QTest::mouseClick(w->findChild<QPushButton*>("Beat sync test"), Qt::LeftButton);
  EXPECT_TRUE(dialogs_.Messages().empty()) << dialogs_.Messages().front().toStdString();
  auto* beat_test = dynamic_cast<BeatSyncWindow*>(w->BeatTestWindow());
  ASSERT_TRUE(beat_test);
  QTest::mouseClick(beat_test->findChild<QToolButton*>("Break Play"), Qt::LeftButton);
  EXPECT_EQ(beat_test->Test().Playing(), TestSection::kBreak);
  QTest::mouseClick(beat_test->findChild<QPushButton*>("Close"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w->isEnabled());

  QTest::mouseClick(w->findChild<QPushButton*>("Save"), Qt::LeftButton);
  EXPECT_TRUE(dialogs_.Messages().empty()) << dialogs_.Messages().front().toStdString();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(TopLevel<RecordEditorWindow>());
  EXPECT_EQ(row->text(0), "Yes");
  EXPECT_EQ(context_.databases.song_database.LookupText(
                "SELECT artist FROM music WHERE filename = 'new/fresh.flac'"),
            "Fresh");
  library->CloseButton()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace tw
