// The player in the main window on short songs of the demo library, playing in real time on
// the null device.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "app/core/app_context.h"
#include "app/core/startup.h"
#include "app/main_window.h"
#include "app/player.h"
#include "audio/mix_export.h"
#include "data/whole_file.h"
#include "library/core/demo_library.h"
#include "library/core/demo_song.h"
#include "playlist/playlist_parser.h"
#include "playlist/song_play_time.h"
#include "support/screenshots.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using testing::ScriptedDialogs;

// Runs the event loop for `ms` milliseconds: the polling step of Until.
void Wait(int ms) {
  QEventLoop loop;
  // The single-shot timer quits the local loop, so events posted in the meantime are processed.
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until `done` holds, for at most `seconds`.
template <typename F>
bool Until(F done, int seconds = 30) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    // The deadline is checked only after a failed check, so done is always tried at least once,
    // then polled every 20 ms.
    if (timer.elapsed() > seconds * 1000) return false;
    Wait(20);
  }
  return true;
}

// Each test starts from a four-song demo library, a main window whose handlers forward to a
// Player, a restored session of those songs, and audio on the null output.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Startup(context_, {}));
    std::vector<demo::DemoSong> songs;
    // Demo songs 0, 4, 5 and 7, each cut to one body phrase with none skipped, so a whole mix can
    // play through in real time.
    for (int i : {0, 4, 5, 7}) {
      demo::DemoSong s = demo::DemoSongs()[static_cast<size_t>(i)];
      s.body_phrases = 1;
      s.skip_phrases = 0;
      songs.push_back(s);
    }
    QString error;
    // CreateDemoLibrary returns the number of songs it created; any count other than 4 prints its
    // error.
    ASSERT_EQ(CreateDemoLibrary(context_.paths, context_.databases, songs, &error), 4)
        << error.toStdString();
    LoadSession(context_);
    // StartAudio returns an error text, which is empty on success.
    ASSERT_TRUE(StartAudio(context_, engine::OutputChoice::kNull).isEmpty());

    // Forwarded handlers reach the player only while player_ is set. The window is built before
    // the player and outlives it in TearDown.
    auto forward = [this](auto call) {
      return [this, call](auto... args) {
        if (player_) call(*player_, args...);
      };
    };
    MainWindow::Handlers h;
    h.command = forward([](Player& p, MainCommand c) { p.Command(c); });
    h.previous = forward([](Player& p) { p.Previous(); });
    h.play = forward([](Player& p) { p.Play(); });
    h.pause = forward([](Player& p) { p.Pause(); });
    h.stop = forward([](Player& p) { p.Stop(); });
    h.next = forward([](Player& p) { p.Next(); });
    h.row_selected = forward([](Player& p, int row) { p.RowSelected(row); });
    h.row_double_clicked = forward([](Player& p) { p.RowDoubleClicked(); });
    h.seek = forward([](Player& p, int value) { p.Seek(value); });
    h.set_volume = [this](float v) { context_.audio.SetMainVolume(v); };
    h.set_dynamics = [this](bool on) { context_.audio.SetDynamicAmplification(on); };
    // Shutdown is only counted, so a test can check that the program would not quit.
    h.shutdown = [this] { ++shutdowns_; };
    window_ = std::make_unique<MainWindow>(context_, h, false, QSize(1280, 800));
    player_ = std::make_unique<Player>(context_, *window_);
    // The running times the generator would write.
    Playlist parsed;
    // Parses the same IDs the session will hold, to get each entry's timing fields for
    // SongPlayTime.
    ASSERT_TRUE(ParsePlaylistText(context_.databases.song_database, "1R,2,3,4|1,1,1,1", parsed));
    QStringList times;
    for (int i = 0; i < 4; ++i) {
      const PlaylistEntry& e = parsed.entries[static_cast<size_t>(i)];
      // Index 0 is the first song, index 3 the last, and indexes 1 and 2 are middle songs.
      const int position = i == 0 ? kFirstSong : i == 3 ? kLastSong : kMiddleSong;
      times << QString::number(
          SongPlayTime(position, e.introend, e.breakend, e.breakloopstart, e.breakloopend,
                       e.breaklooprepeat, AudioFolder(context_) + e.filename, EngineSongLength()),
          'f', 2);
    }
    // The session text is the IDs, a bar, then one two-decimal time per song joined by commas;
    // RestoreSession reads it back into the playlist.
    context_.preferences.IDs = "1R,2,3,4|" + times.join(',');
    player_->RestoreSession();
    context_.session_cue = true;
    window_->show();
  }

  void TearDown() override {
    // The player holds a reference to the window, so it is destroyed first.
    player_.reset();
    window_.reset();
  }

  QString Line(int i) const { return window_->NowPlayingLine(i)->text(); }
  engine::PlayState MixerState() {
    return context_.audio.engine().State(context_.audio.main_mixer());
  }
  // Seconds into the current song.
  double SongPosition() {
    engine::Engine& engine = context_.audio.engine();
    const engine::Channel stream = context_.scheduler.View().current.stream;
    // ToSeconds converts the current stream's position using that stream's own sample rate.
    return engine::ToSeconds(engine.Position(stream), engine.SampleRate(stream)).value;
  }
  // Starts an export to exports/mix.mp3 and waits until more than `bytes` of it are written.
  void StartExport(qint64 bytes = 20000) {
    dialogs_.ChooseNext(root_.File("exports/mix.mp3"));
    window_->Run(MainCommand::kExportMix);
    ASSERT_TRUE(player_->exporting());
    // The mix grows under its partial name until it is whole.
    const QString partial = PartialPath(root_.File("exports/mix.mp3"));
    // Waits up to the default 30 seconds, so any cancel a test then makes lands partway through
    // the export.
    ASSERT_TRUE(Until([&] { return QFile(partial).size() > bytes; }));
  }

  testing::TempRoot root_;
  ScriptedDialogs dialogs_;
  AppContext context_{root_.Path(), dialogs_};
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Player> player_;
  // Counts calls to the shutdown handler.
  int shutdowns_ = 0;
};

TEST_F(PlayerTest, PlaysAMixThroughATransition) {
  ASSERT_EQ(window_->PlaylistList()->topLevelItemCount(), 4);
  EXPECT_EQ(window_->SelectedRow(), 0);
  EXPECT_EQ(Line(0), "Harbour Lights - Low Tide");
  EXPECT_FALSE(window_->FlagImage()->isHidden());

  window_->PlayButton()->click();
  EXPECT_TRUE(window_->PlayButton()->isHidden());
  EXPECT_FALSE(window_->PauseButton()->isHidden());
  // Near the end of the part that plays alone, then the transition.
  QSlider* slider = window_->PositionSlider();
  slider->setValue(slider->maximum() - 1500);
  // While the transition runs, the position slider gives way to the fade slider, and the elapsed
  // label reads Mixing.
  ASSERT_TRUE(Until([&] { return player_->transition_shown(); }));
  EXPECT_TRUE(slider->isHidden());
  EXPECT_FALSE(window_->FadeSlider()->isHidden());
  EXPECT_EQ(window_->ElapsedLabel()->text(), "Mixing");
  // Waits until the fade passes 500, so the pause below freezes a value already in motion.
  ASSERT_TRUE(Until([&] { return window_->FadeSlider()->value() > 500; }));
  testing::MaybeSaveScreenshot(*window_, "main_window_transition");

  // Pause freezes the transition clock; Play resumes it where it stood. Playback ticks are
  // counted rather than time waited, so a slow machine cannot make this flake.
  window_->PauseButton()->click();
  const int frozen = window_->FadeSlider()->value();
  int ticks = 0;
  QTimer counter;
  QObject::connect(&counter, &QTimer::timeout, [&] { ++ticks; });
  counter.start(100);
  ASSERT_TRUE(Until([&] { return ticks >= 4; }));
  EXPECT_EQ(window_->FadeSlider()->value(), frozen);
  // Resumed from the frozen value: it has grown by no more than the time since Play, whereas
  // a clock that ran on during the pause would add the pause as well.
  QElapsedTimer since_play;
  since_play.start();
  window_->PlayButton()->click();
  ASSERT_TRUE(Until([&] { return window_->FadeSlider()->value() > frozen; }));
  // The 20 of slack matches the Until polling step.
  EXPECT_LE(window_->FadeSlider()->value() - frozen, since_play.elapsed() + 20);

  // The hand-over: the next song is now playing and selected.
  ASSERT_TRUE(Until([&] { return !player_->transition_shown(); }, 40));
  EXPECT_EQ(Line(0), "Lumen Drift - Still Water Run");
  EXPECT_EQ(window_->SelectedRow(), 1);
  EXPECT_FALSE(slider->isHidden());

  // Stop leaves track 2 cued and brings back the Play button.
  window_->StopButton()->click();
  EXPECT_FALSE(window_->PlayButton()->isHidden());
  EXPECT_EQ(context_.scheduler.View().current.entry.track, 2);
  EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(PlayerTest, NextAndPreviousCueTheNeighbouringRows) {
  window_->NextButton()->click();
  EXPECT_EQ(window_->SelectedRow(), 1);
  EXPECT_EQ(context_.scheduler.View().current.entry.track, 2);
  window_->PlayButton()->click();
  // While playing, Next moves on to track 3 and the mixer keeps playing.
  window_->NextButton()->click();
  EXPECT_EQ(context_.scheduler.View().current.entry.track, 3);
  EXPECT_EQ(context_.audio.engine().State(context_.audio.main_mixer()),
            engine::PlayState::kPlaying);
  // Two steps lead back from track 3 to track 1.
  window_->PreviousButton()->click();
  window_->PreviousButton()->click();
  window_->PreviousButton()->click();  // nothing before the first row
  EXPECT_EQ(window_->SelectedRow(), 0);
  EXPECT_EQ(context_.scheduler.View().current.entry.track, 1);
}

TEST_F(PlayerTest, ExportsThroughTheRequesterWithProgressAndRestoresPlayback) {
  const QString exports = root_.File("exports");
  dialogs_.ChooseNext(exports + "/mix.wav");  // refused, asked again
  // The error for the wrong extension is acknowledged before the next choice is read.
  dialogs_.AnswerNext(DialogAnswer::kOk);
  // An existing old.mp3 triggers an overwrite warning. No keeps it, as its unchanged "old" content
  // shows afterwards, and the requester asks again.
  root_.Write("exports/old.mp3", "old");
  dialogs_.ChooseNext(exports + "/old.mp3");
  dialogs_.AnswerNext(DialogAnswer::kNo);  // asked again
  dialogs_.ChooseNext(exports + "/mix.mp3");
  // The volume is set before exporting, so playback afterwards is expected at this slider value.
  window_->VolumeSlider()->setValue(40);
  player_->Command(MainCommand::kExportMix);
  ASSERT_TRUE(player_->exporting());
  ASSERT_NE(player_->ExportWindow(), nullptr);
  EXPECT_EQ(player_->ExportWindow()->windowTitle(), "Tunewright - Export mix to audiofile");
  EXPECT_FALSE(window_->isEnabled());
  // The whole four-song mix is allowed 120 seconds.
  ASSERT_TRUE(Until([&] { return !player_->exporting(); }, 120));
  EXPECT_TRUE(window_->isEnabled());

  const std::vector<QString> messages = dialogs_.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Saving error|Audiofile must have mp3-extension.");
  EXPECT_TRUE(messages[1].startsWith("Save mix warning|File old.mp3 already exists."));
  EXPECT_GT(QFile(exports + "/mix.mp3").size(), 100000);
  // The text written beside the mix has one CRLF-ended line per song.
  EXPECT_EQ(root_.Read("exports/mix.txt").count("\r\n"), 4);
  EXPECT_EQ(root_.Read("exports/old.mp3"), "old");
  // A playing mixer again, at the slider's volume, with the selected row cued.
  EXPECT_EQ(context_.scheduler.mixer(), context_.audio.main_mixer());
  EXPECT_EQ(context_.scheduler.View().current.entry.track, 1);
  window_->PlayButton()->click();
  EXPECT_EQ(context_.audio.engine().State(context_.audio.main_mixer()),
            engine::PlayState::kPlaying);
}

TEST_F(PlayerTest, CancelLeavesAShorterPlayableMixAndTheWholeSongList) {
  ASSERT_NO_FATAL_FAILURE(StartExport(50000));
  // The first push button found in the progress window is expected to be Cancel.
  QPushButton* cancel = player_->ExportWindow()->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), "Cancel");
  cancel->click();
  ASSERT_TRUE(Until([&] { return !player_->exporting(); }));
  EXPECT_TRUE(window_->isEnabled());
  EXPECT_TRUE(dialogs_.Messages().empty());

  // EngineSongLength returns a function that measures a file in seconds. The cancelled mix must
  // fall between 2 and 60 seconds.
  const double seconds = EngineSongLength()(root_.File("exports/mix.mp3"));
  EXPECT_GT(seconds, 2.0);
  EXPECT_LT(seconds, 60.0);  // the four songs run for minutes
  // The song list is still written in full, four lines, even though the audio is cut short.
  EXPECT_EQ(root_.Read("exports/mix.txt").count("\r\n"), 4);
}

TEST_F(PlayerTest, DoubleClickingARowPausesAndResumesWhereItStood) {
  QTreeWidget* list = window_->PlaylistList();
  const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
  auto double_click = [&] {
    // The view takes a double click only on the row its press went to.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
  };
  double_click();
  EXPECT_EQ(MixerState(), engine::PlayState::kPlaying);
  // Waits past one second so the paused position is clearly inside the song.
  ASSERT_TRUE(Until([&] { return SongPosition() > 1.0; }));
  double_click();
  EXPECT_EQ(MixerState(), engine::PlayState::kPaused);
  EXPECT_FALSE(window_->PlayButton()->isHidden());
  const double paused = SongPosition();
  double_click();
  EXPECT_EQ(MixerState(), engine::PlayState::kPlaying);
  EXPECT_GE(SongPosition(), paused);  // not started over
  EXPECT_EQ(context_.scheduler.View().current.entry.track, 1);
}

TEST_F(PlayerTest, SleeveShownForKnownExtensionsInAnyCase) {
  // The sleeve folder ends in "/", so entry names append to it directly.
  context_.preferences.Path_sleevesfiles = root_.File("sleeves") + "/";
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(Qt::red);
  struct Case {
    const char* file;
    const char* format;  // nullptr: no file is written
    bool shown;
  };
  // .JPG in upper case, .png and .bmp are shown; .jpeg is not. A missing file, and PNG-named JPEG
  // data, are hidden.
  const Case cases[] = {{"cover.JPG", "JPEG", true},     {"cover.jpeg", "JPEG", false},
                        {"cover.png", "PNG", true},      {"cover.bmp", "BMP", true},
                        {"missing.jpg", nullptr, false}, {"broken.png", "JPEG", false}};
  // One copied entry is reused, and only its sleeve name changes per case.
  PlaylistEntry entry = context_.playlist.entries[0];
  for (const Case& c : cases) {
    const QString path = root_.File("sleeves/") + c.file;
    if (c.format) {
      // mkpath succeeds when the folder already exists, so running it each case is harmless.
      QDir().mkpath(root_.File("sleeves"));
      ASSERT_TRUE(picture.save(path, c.format)) << c.file;
    }
    entry.sleeve = c.file;
    player_->ShowNowPlaying(entry);
    EXPECT_EQ(!window_->SleeveImage()->isHidden(), c.shown) << c.file;
  }
}

TEST_F(PlayerTest, TheEndOfTheMixStopsAndCuesTheSelectedRowAgain) {
  // Three Next clicks cue the last row.
  for (int i = 0; i < 3; ++i) window_->NextButton()->click();
  ASSERT_EQ(window_->SelectedRow(), 3);
  window_->PlayButton()->click();
  QSlider* slider = window_->PositionSlider();
  slider->setValue(slider->maximum() - 1500);
  // The Play button returns once the mix has ended: the mixer is stopped, track 4 is cued again
  // and the slider is back at 0.
  ASSERT_TRUE(Until([&] { return !window_->PlayButton()->isHidden(); }, 60));
  EXPECT_EQ(MixerState(), engine::PlayState::kStopped);
  EXPECT_EQ(window_->SelectedRow(), 3);
  EXPECT_EQ(context_.scheduler.View().current.entry.track, 4);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(PlayerTest, SavingAnEmptyPlaylistWritesABareSeparator) {
  // The scheduler's slots are released before the playlist is replaced with an empty one.
  context_.scheduler.ReleaseSlots();
  context_.playlist = Playlist{};
  dialogs_.ChooseNext(root_.File("empty.mix"));
  window_->Run(MainCommand::kSavePlaylist);
  // An empty playlist saves as the separator bar alone, followed by CRLF.
  EXPECT_EQ(root_.Read("empty.mix"), "|\r\n");
}

TEST_F(PlayerTest, ExportRestoresTheVolumeAndDynamicsTheButtonsShow) {
  window_->VolumeSlider()->setValue(0);
  // Volume 0 and dynamics on are what the controls show. After the export, both must be in force
  // on the restored mixer.
  window_->DynamicsOnButton()->click();
  dialogs_.ChooseNext(root_.File("exports/mix.mp3"));
  window_->Run(MainCommand::kExportMix);
  ASSERT_TRUE(Until([&] { return !player_->exporting(); }, 120));
  EXPECT_TRUE(context_.audio.dynamic_amplification());
  // At volume 0 the restored mixer sounds nothing; left at full volume it would.
  window_->PlayButton()->click();
  ASSERT_TRUE(Until([&] { return SongPosition() > 1.0; }));
  std::array<float, 1024> magnitudes{};
  // Spectrum fills 1024 magnitudes for the main mixer; all of them being exactly zero means
  // silence.
  ASSERT_TRUE(context_.audio.engine().Spectrum(context_.audio.main_mixer(), &magnitudes));
  EXPECT_EQ(*std::max_element(magnitudes.begin(), magnitudes.end()), 0.0f);
}

TEST_F(PlayerTest, ClosingTheProgressWindowOnlyCancels) {
  ASSERT_NO_FATAL_FAILURE(StartExport());
  QPointer<QDialog> progress = player_->ExportWindow();
  // The progress label is expected to use a 10-point font.
  EXPECT_EQ(progress->findChild<QLabel*>()->font().pointSize(), 10);
  // Escape and close both only request a cancel. close returns false, and the dialog stays
  // visible.
  QTest::keyClick(progress, Qt::Key_Escape);
  EXPECT_FALSE(progress->close());
  EXPECT_TRUE(progress->isVisible());
  // The progress keeps updating until the pump has stopped; then the window goes.
  ASSERT_TRUE(Until([&] { return !player_->exporting(); }));
  // The dialog deletes itself only after the export has stopped, which nulls the QPointer.
  ASSERT_TRUE(Until([&] { return progress.isNull(); }));
  EXPECT_TRUE(window_->isEnabled());
  EXPECT_LT(EngineSongLength()(root_.File("exports/mix.mp3")), 60.0);
}

TEST_F(PlayerTest, ClosingTheMainWindowDuringAnExportCancelsItAndKeepsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartExport());
  // Closing the main window is refused and becomes a cancel: the shutdown handler never runs, and
  // the window stays visible.
  EXPECT_FALSE(window_->close());
  ASSERT_TRUE(Until([&] { return !player_->exporting(); }));
  EXPECT_EQ(shutdowns_, 0);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_LT(EngineSongLength()(root_.File("exports/mix.mp3")), 60.0);
}

TEST_F(PlayerTest, AMissingLaterSongEndsTheExportWithAPlayingError) {
  // Entry 2 is the third song, so the export reaches the missing file only after the first two
  // songs.
  const QString missing = AudioFolder(context_) + context_.playlist.entries[2].filename;
  ASSERT_TRUE(QFile::remove(missing));
  dialogs_.ChooseNext(root_.File("exports/mix.mp3"));
  window_->Run(MainCommand::kExportMix);
  ASSERT_TRUE(Until([&] { return !player_->exporting(); }, 120));
  EXPECT_TRUE(window_->isEnabled());
  ASSERT_EQ(dialogs_.Messages(),
            std::vector<QString>{"Playing error|File does not exist: " + missing});
  EXPECT_EQ(dialogs_.shown().back().icon, DialogIcon::kError);
  EXPECT_EQ(context_.scheduler.View().current.entry.track, 1);  // the selected row, cued
}

// Cued while stopped, a song that cannot be played says nothing until Play, which refuses to
// start: the current song undecodable, or the next one missing.
TEST_F(PlayerTest, PlayRefusesACuedSongThatCannotBePlayed) {
  struct Case {
    const char* name;
    int row;  // cued
    int bad;  // damaged
    bool missing;
    const char* text;
  };
  // The first case removes row 2's file while row 1 is cued. The second overwrites row 0's file
  // with text while row 0 is cued, on top of the state the first case left.
  for (const Case& c :
       {Case{"the next song missing", 1, 2, true, "File does not exist: "},
        Case{"the current song undecodable", 0, 0, false, "File cannot be played: "}}) {
    SCOPED_TRACE(c.name);
    const QString path = AudioFolder(context_) + context_.playlist.entries[c.bad].filename;
    QFile file(path);
    if (c.missing) {
      ASSERT_TRUE(file.remove());
    } else {
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("text under a song's name\n");
      file.close();
    }
    // Cueing the row shows no message; the failure appears only on Play.
    window_->SelectRow(c.row, true);
    EXPECT_TRUE(dialogs_.Messages().empty());
    window_->PlayButton()->click();
    // Play shows exactly one error naming the full path, and the mixer does not start.
    ASSERT_EQ(dialogs_.Messages(), std::vector<QString>{QString("Playing error|") + c.text + path});
    EXPECT_EQ(dialogs_.shown().back().icon, DialogIcon::kError);
    EXPECT_NE(MixerState(), engine::PlayState::kPlaying);
    EXPECT_FALSE(window_->PlayButton()->isHidden());
    // Clears the recorded dialogs so the next case compares only its own message.
    dialogs_.Clear();
  }
}

// A later song cut short ends the export with "Playing error" instead of a file that grows
// without end.
TEST_F(PlayerTest, ALaterSongCutShortEndsTheExportWithAPlayingError) {
  const QString cut = AudioFolder(context_) + context_.playlist.entries[2].filename;
  QFile file(cut);
  // Truncates the third song's file in place to an eighth of its bytes.
  ASSERT_TRUE(file.resize(file.size() / 8));
  dialogs_.ChooseNext(root_.File("exports/mix.mp3"));
  window_->Run(MainCommand::kExportMix);
  ASSERT_TRUE(Until([&] { return !player_->exporting(); }, 120));
  ASSERT_EQ(dialogs_.Messages(),
            std::vector<QString>{"Playing error|File cannot be played: " + cut});
  EXPECT_EQ(dialogs_.shown().back().icon, DialogIcon::kError);
}

}  // namespace
}  // namespace tw
