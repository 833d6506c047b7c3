// The record editor window driven through its canvas and buttons: the cursor and the XOR
// selection box as the pictures show them, a marker placed with Add down to its line's pixel
// column, the row that Save writes, and the files it cannot open.
#include "editor/record_editor_window.h"

#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "app/core/app_context.h"
#include "app/core/startup.h"
#include "data/marker_text.h"
#include "data/song_statements.h"
#include "editor/core/tempo_derivation.h"
#include "editor/field_suggestion_lists.h"
#include "editor/waveform_canvas.h"
#include "engine/decode_fixtures.h"
#include "engine/engine.h"
#include "support/print_qstring.h"
#include "support/scripted_dialogs.h"
#include "support/synthetic_song.h"
#include "support/temp_root.h"

namespace tw::editor {
namespace {

constexpr QRgb kRgbMask = 0xffffff;
constexpr QRgb kCursorColour = 0xffff00;
constexpr QRgb kMarkerColour = 0xff9600;
// The selection box is painted by XOR-ing each pixel of the marked picture with this value, so a
// selected pixel's RGB bits equal the marked pixel's RGB bits XOR kSelectionXor.
constexpr QRgb kSelectionXor = 0xf8f8ff;

// Each test gets a fresh temporary root, a scripted dialog stub that records messages and supplies
// queued answers, and an app context built on both; the editor is held through a QPointer so tests
// can see when it has been deleted.
class RecordEditorWindowTest : public ::testing::Test {
 protected:
  // Points the audio and sleeve preference paths into the temporary root and creates both folders,
  // so songs and sleeve pictures can be written there. The opener is shown because the tests check
  // that the editor disables it while open and enables it again on close.
  void SetUp() override {
    ASSERT_TRUE(Startup(context_, {}));
    // The trailing slash is kept so that music_ + name forms a full file path throughout the
    // tests.
    music_ = root_.File("music/");
    ASSERT_TRUE(QDir().mkpath(music_));
    ASSERT_TRUE(QDir().mkpath(root_.File("sleeves")));
    context_.preferences.Path_audiofiles = music_;
    context_.preferences.Path_sleevesfiles = root_.File("sleeves/");
    opener_.resize(900, 600);
    opener_.show();
  }
  // Closes an editor that is still open, then flushes DeferredDelete events so a window scheduled
  // for deletion is destroyed while the context and opener still exist.
  void TearDown() override {
    if (window_) window_->CloseEditor();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A stereo sine of `seconds` at 44.1 kHz, written by our own writer.
  void WriteSong(const QString& name, double seconds) {
    // The frame count is truncated, e.g. 10 s at 44100 Hz gives 441000 frames and 882000
    // interleaved samples; 0.2 s gives 8820 frames.
    const int frames = static_cast<int>(seconds * test::kRate);
    std::vector<int16_t> samples(2 * frames);
    for (int i = 0; i < frames; ++i) {
      // Left and right get the same 220 Hz sample; amplitude 8000 stays well inside the int16
      // range.
      samples[2 * i] = samples[2 * i + 1] =
          static_cast<int16_t>(8000 * std::sin(2 * M_PI * 220 * i / test::kRate));
    }
    // An ASSERT inside a void helper only returns from the helper, so the calling test carries on
    // after a failed write.
    ASSERT_TRUE(test::WriteWav((music_ + name).toStdString(), samples, 2));
  }

  // A valid record (intro 1-2 s, break 5-6 s, both with a loop) stored for `name`.
  QString InsertSong(const QString& name) {
    // The loops lie inside their parts (1.2 to 1.4 s within 1 to 2 s, 5.2 to 5.4 s within 5 to 6
    // s), which the right-click, double-click and preview tests rely on.
    SongRecord r;
    r.artist = "Don't";
    r.title = "Title";
    r.bpm = 128;
    r.filename = name;
    r.introstart = 1, r.introend = 2, r.introloopstart = 1.2f, r.introloopend = 1.4f;
    r.breakstart = 5, r.breakend = 6, r.breakloopstart = 5.2f, r.breakloopend = 5.4f;
    r.introlooprepeat = r.breaklooprepeat = 1;
    r.year = 1999;
    Database& songs = context_.databases.song_database;
    // EXPECT rather than ASSERT, because gtest's ASSERT can only be used in functions returning
    // void.
    EXPECT_TRUE(songs.Execute(SongInsertStatement(r)));
    // The new row's id is taken as the largest id, which holds only while no other insert runs in
    // between.
    return songs.LookupText("SELECT MAX(id) FROM music");
  }

  // Returns null when Open refuses the file. Otherwise it blocks until the background loader is
  // done and calls Tick directly, so the loaded song is taken up without waiting for the event
  // loop.
  RecordEditorWindow* OpenLoaded(RecordEditorWindow::Mode mode, const QString& name,
                                 const QString& tempo = QString()) {
    window_ = RecordEditorWindow::Open(context_, &opener_, mode, music_ + name, tempo);
    if (window_) {
      window_->Loader()->Wait();
      window_->Tick();
    }
    return window_;
  }

  // The id is put in quotes inside the SQL text; it always comes from InsertSong, never from typed
  // input.
  QString Column(const QString& id, const char* column) {
    return context_.databases.song_database.LookupText(QString("SELECT ") + column +
                                                       " FROM music WHERE id='" + id + "'");
  }

  // Press at `from`, one move, release at `to`, all at y = 10. The move event is built by hand so
  // that its buttons state carries the held left button, as a real drag would.
  static void Drag(QWidget* canvas, int from, int to) {
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(from, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(to, 10), canvas->mapToGlobal(QPointF(to, 10)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(to, 10));
  }

  // delta is in Qt's angle-delta units, where 120 is one wheel notch; positive values zoom in and
  // negative values zoom out, as the tests show.
  static void Wheel(QWidget* canvas, int delta) {
    QWheelEvent wheel(QPointF(10, 10), canvas->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
  }
  // Returns the first tool button whose tooltip matches, or null; a null result would make the
  // following mouseClick fail.
  static QToolButton* ToolButton(QWidget* window, const QString& tooltip) {
    for (QToolButton* b : window->findChildren<QToolButton*>()) {
      if (b->toolTip() == tooltip) return b;
    }
    return nullptr;
  }

  testing::TempRoot root_;
  testing::ScriptedDialogs dialogs_;
  // Members are initialised in declaration order, so root_ and dialogs_ exist before the context
  // is built from them.
  AppContext context_{root_.Path(), dialogs_};
  QString music_;
  QWidget opener_;
  // QPointer becomes null once the window is deleted, which is how tests check that Save or Cancel
  // closed it.
  QPointer<RecordEditorWindow> window_;
};

TEST_F(RecordEditorWindowTest, ClickSetsTheCursorAndDragDrawsTheXorBox) {
  WriteSong("song.wav", 10);
  InsertSong("song.wav");
  RecordEditorWindow* w = OpenLoaded(RecordEditorWindow::Mode::kEdit, "song.wav");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Tunewright - Database - Edit record [song.wav]");
  EXPECT_TRUE(w->isVisible());
  // While the editor is open, the opener stays disabled.
  EXPECT_FALSE(opener_.isEnabled());
  EXPECT_EQ(w->findChild<QLineEdit*>("Artist")->text(), "Don't");
  // The stored bpm of 128 is shown with two decimals.
  EXPECT_EQ(w->findChild<QLineEdit*>("BPM")->text(), "128.00");
  EXPECT_NEAR(w->View().SongSeconds(), 10, 1e-3);
  WaveformCanvas* canvas = w->Canvas();
  // The pixel columns 30 to 200 used below must lie inside the canvas.
  ASSERT_GT(canvas->width(), 300);

  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(120, 20));
  EXPECT_EQ(w->View().cursor_pixel, 120);
  EXPECT_FLOAT_EQ(w->View().cursor, w->View().PixelToTime(120));
  // The cursor is drawn as a full vertical line in the cursor picture; rows 0 and 3 of column 120
  // are sampled.
  const QImage& with_cursor = w->Renderer().Image(CanvasRenderer::kWithCursor);
  EXPECT_EQ(with_cursor.pixel(120, 0) & kRgbMask, kCursorColour);
  EXPECT_EQ(with_cursor.pixel(120, 3) & kRgbMask, kCursorColour);
  // The canvas tooltip gives the cursor time as MarkerText with precision 3.
  EXPECT_EQ(canvas->toolTip(), MarkerText(w->View().PixelToTime(120), 3));

  // Rightwards: the cursor stays at the anchor, the box spans the drag.
  Drag(canvas, 50, 150);
  EXPECT_FLOAT_EQ(w->View().selection_start, w->View().PixelToTime(50));
  EXPECT_FLOAT_EQ(w->View().selection_end, w->View().PixelToTime(150));
  EXPECT_FLOAT_EQ(w->View().cursor, w->View().PixelToTime(50));
  const QImage& marked = w->Renderer().Image(CanvasRenderer::kMarked);
  const QImage& selected = w->Renderer().Image(CanvasRenderer::kWithSelection);
  const int mid = canvas->height() / 4;
  // Samples the top row, the quarter-height row and the bottom row. Columns 50 to 149 are inverted
  // while 49 and 150 are not, so the box starts at the press pixel and stops one pixel short of
  // the release pixel.
  for (int y : {1, mid, canvas->height() - 1}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(selected.pixel(50, y) & kRgbMask, (marked.pixel(50, y) ^ kSelectionXor) & kRgbMask);
    EXPECT_EQ(selected.pixel(149, y) & kRgbMask, (marked.pixel(149, y) ^ kSelectionXor) & kRgbMask);
    EXPECT_EQ(selected.pixel(49, y) & kRgbMask, marked.pixel(49, y) & kRgbMask);
    EXPECT_EQ(selected.pixel(150, y) & kRgbMask, marked.pixel(150, y) & kRgbMask);
  }
  // What the canvas shows is that picture.
  const QImage shown = canvas->grab().toImage();
  // Column 100 lies inside the box, so the on-screen pixel must be the inverted one.
  EXPECT_EQ(shown.pixel(100, mid) & kRgbMask, selected.pixel(100, mid) & kRgbMask);

  // Leftwards from the anchor: the cursor moves to the drag end.
  Drag(canvas, 200, 160);
  EXPECT_FLOAT_EQ(w->View().cursor, w->View().PixelToTime(160));
  EXPECT_FLOAT_EQ(w->View().selection_end, w->View().PixelToTime(200));
  // A click clears the selection.
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(30, 20));
  EXPECT_FALSE(w->View().HasSelection());
}

TEST_F(RecordEditorWindowTest, RightClickWheelDoubleClickSpaceAndResize) {
  WriteSong("song.wav", 10);
  InsertSong("song.wav");
  RecordEditorWindow* w = OpenLoaded(RecordEditorWindow::Mode::kEdit, "song.wav");
  ASSERT_NE(w, nullptr);
  WaveformCanvas* canvas = w->Canvas();
  const EditorView& view = w->View();
  // 1.3 s is the middle of the intro loop (1.2 to 1.4 s), so a click here lands inside the loop.
  const int in_loop = view.TimeToPixel(1.3f);

  // A right click with the cursor in the intro loop selects it and asks for its repeats.
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(in_loop, 20));
  // The queued "4" answers the repeat prompt that the right click raises, and it ends up in
  // introlooprepeat.
  dialogs_.EnterNext("4");
  QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(in_loop, 20));
  // (As stored, 1.4 s reads as 1.3999 s.)
  EXPECT_NEAR(view.selection_start, 1.2, 2e-4);
  EXPECT_NEAR(view.selection_end, 1.4, 2e-4);
  EXPECT_EQ(w->Song().record.introlooprepeat, 4);

  // The wheel zooms in around the selection's middle, and out again.
  Wheel(canvas, 120);
  EXPECT_NEAR(view.view_span, 2.5, 0.05);
  EXPECT_LE(view.view_start, 1.3f);
  EXPECT_GE(view.view_end, 1.3f);
  Wheel(canvas, -120);
  EXPECT_NEAR(view.view_span, 5, 0.1);
  QTest::mouseClick(ToolButton(w, "Zoom full"), Qt::LeftButton);
  EXPECT_FLOAT_EQ(view.view_span, view.SongSeconds());
  EXPECT_EQ(view.TimeTexts().view_length, MarkerText(view.SongSeconds(), 3));

  // A left double click in the loop selects it again.
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(in_loop, 20));
  EXPECT_FALSE(view.HasSelection());
  QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(in_loop, 20));
  EXPECT_NEAR(view.selection_start, 1.2, 2e-4);

  // Space plays from the cursor and stops again, the cursor back at the selection start.
  QTest::keyClick(canvas, Qt::Key_Space);
  EXPECT_TRUE(w->PreviewPlaying());
  QTest::keyClick(canvas, Qt::Key_Space);
  EXPECT_FALSE(w->PreviewPlaying());
  EXPECT_FLOAT_EQ(view.cursor, view.selection_start);

  // A resize redraws once two checks in a row have seen the same size.
  w->resize(1000, 600);
  w->ResizeTick();
  w->ResizeTick();
  EXPECT_EQ(view.CanvasWidth(), 800);
  EXPECT_EQ(w->Renderer().Width(), 800);
  EXPECT_EQ(canvas->width(), 800);
}

TEST_F(RecordEditorWindowTest, AddPlacesAMarkerAndSaveWritesTheRow) {
  WriteSong("song.wav", 10);
  const QString id = InsertSong("song.wav");
  RecordEditorWindow* w = OpenLoaded(RecordEditorWindow::Mode::kEdit, "song.wav");
  ASSERT_NE(w, nullptr);
  WaveformCanvas* canvas = w->Canvas();
  // Inside the intro (1 to 2 s), clear of the labels of its begin and loop.
  const int x = w->View().TimeToPixel(1.9f);
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(x, 20));
  // With "Intro beat" chosen, Add stores the cursor time in the intro beat list.
  w->findChild<QComboBox*>("Marker")->setCurrentText("Intro beat");
  QTest::mouseClick(w->findChild<QPushButton*>("Add"), Qt::LeftButton);
  const QString beats = w->Song().record.introbeatlist;
  ASSERT_EQ(BeatListCount(beats), 1);
  const float beat = ParseBeatList(beats).front();
  // The stored beat is compared with the cursor at 1e-3 tolerance.
  EXPECT_NEAR(beat, w->View().cursor, 1e-3);
  // The beat's dashed line at its column, between the labels of the top rows and its own.
  const QImage& marked = w->Renderer().Image(CanvasRenderer::kMarked);
  const int column = w->View().TimeToPixel(beat);
  EXPECT_EQ(marked.pixel(column, 24) & kRgbMask, kMarkerColour);
  EXPECT_EQ(marked.pixel(column, 30) & kRgbMask, kMarkerColour);
  EXPECT_NE(marked.pixel(column, 28) & kRgbMask, kMarkerColour);
  EXPECT_NE(marked.pixel(column + 1, 24) & kRgbMask, kMarkerColour);

  // The leading space of " Mix" is saved as typed, and a cleared Year is stored as "0".
  w->findChild<QLineEdit*>("Title")->setText(" Mix");
  w->findChild<QLineEdit*>("Year")->clear();
  QTest::mouseClick(w->findChild<QPushButton*>("Save"), Qt::LeftButton);
  // gtest evaluates the streamed text only on failure, when the list is non-empty, so front() is
  // never called on an empty list.
  EXPECT_TRUE(dialogs_.Messages().empty()) << dialogs_.Messages().front().toStdString();
  // A successful Save closes the editor; flushing deferred deletes lets the QPointer turn null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window_.isNull());
  EXPECT_TRUE(opener_.isEnabled());
  EXPECT_EQ(Column(id, "artist"), "Don't");
  EXPECT_EQ(Column(id, "title"), " Mix");
  EXPECT_EQ(Column(id, "year"), "0");
  EXPECT_EQ(Column(id, "introbeatlist"), beats);
  // Times are stored as minutes:seconds text with four decimals, so 1 s reads "00:01.0000".
  EXPECT_EQ(Column(id, "introstart"), "00:01.0000");
}

TEST_F(RecordEditorWindowTest, ANewSongIsMarkedChosenASleeveAndInserted) {
  WriteSong("new.wav", 10);
  // The catalogue lists the file as not yet added; after the insert the same row must read "Yes".
  context_.databases.file_catalogue.Execute(
      "INSERT INTO files (added, file, folder, bpm) VALUES ('No', 'new.wav', '" + music_ +
      "', '128.00')");
  const QString sleeves = context_.preferences.Path_sleevesfiles;
  // Two pictures are placed in the sleeves folder and one outside it, to test which choices are
  // accepted.
  QImage cover(20, 20, QImage::Format_RGB32);
  cover.fill(Qt::red);
  ASSERT_TRUE(cover.save(sleeves + "a.png", "PNG"));
  ASSERT_TRUE(cover.save(sleeves + "b.jpeg", "JPG"));
  ASSERT_TRUE(cover.save(root_.File("elsewhere.png"), "PNG"));

  int saved = 0;
  // The save callback counts its calls and checks that the save was an insert; the count must end
  // at exactly one.
  window_ = RecordEditorWindow::Open(context_, &opener_, RecordEditorWindow::Mode::kAdd,
                                     music_ + "new.wav", "128",
                                     [&saved](SaveResult result, const EditorSong&) {
                                       EXPECT_EQ(result, SaveResult::kInserted);
                                       ++saved;
                                     });
  ASSERT_TRUE(window_);
  RecordEditorWindow* w = window_;
  // These are the same steps as OpenLoaded, done inline because this Open call also passes the
  // callback.
  w->Loader()->Wait();
  w->Tick();

  // The sleeve: only pictures of the sleeves folder, and only by the extensions it loads.
  QToolButton* choose = ToolButton(w, "Choose folder");
  QLineEdit* sleeve = w->findChild<QLineEdit*>("Sleeve");
  // A picture outside the sleeves folder is refused with a message that names the folder.
  dialogs_.ChooseNext(root_.File("elsewhere.png"));
  QTest::mouseClick(choose, Qt::LeftButton);
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0],
            "File open error|Please choose a file from your sleeves path " + sleeves);
  // The .jpeg in the sleeves folder leaves the field empty, while the .png there is taken and
  // shown with its full path.
  dialogs_.ChooseNext(sleeves + "b.jpeg");
  QTest::mouseClick(choose, Qt::LeftButton);
  EXPECT_TRUE(sleeve->text().isEmpty());
  dialogs_.ChooseNext(sleeves + "a.png");
  QTest::mouseClick(choose, Qt::LeftButton);
  EXPECT_EQ(sleeve->text(), sleeves + "a.png");
  // The pattern handed to the file dialog has the form "caption|patterns".
  EXPECT_EQ(dialogs_.shown().back().pattern,
            "Imagefiles (*.jpg;*.jpeg;*.png;*.bmp)|*.jpg;*.jpeg;*.png;*.bmp");
  // Clearing the recorded messages lets the later check that the save raised no message start from
  // an empty list.
  dialogs_.Clear();

  // Intro and break with their loops, placed at the cursor without a tempo to complete them.
  w->findChild<QLineEdit*>("BPM")->clear();
  const struct {
    const char* caption;
    float seconds;
  } places[] = {{"Intro begin", 1},         {"Intro end", 2},        {"Intro loop begin", 1.2f},
                {"Intro loop end", 1.4f},   {"Break begin", 5},      {"Break end", 6},
                {"Break loop begin", 5.2f}, {"Break loop end", 5.4f}};
  // Each marker is placed by clicking its time at y = 5 and then pressing Add with its caption
  // chosen; the times match those of InsertSong.
  for (const auto& p : places) {
    QTest::mouseClick(w->Canvas(), Qt::LeftButton, {}, QPoint(w->View().TimeToPixel(p.seconds), 5));
    w->findChild<QComboBox*>("Marker")->setCurrentText(p.caption);
    QTest::mouseClick(w->findChild<QPushButton*>("Add"), Qt::LeftButton);
  }
  // A right click inside each loop, with "2" queued, sets that loop's repeat count to 2.
  for (float in_loop : {1.3f, 5.3f}) {
    QTest::mouseClick(w->Canvas(), Qt::LeftButton, {}, QPoint(w->View().TimeToPixel(in_loop), 5));
    dialogs_.EnterNext("2");
    QTest::mouseClick(w->Canvas(), Qt::RightButton, {}, QPoint(w->View().TimeToPixel(in_loop), 5));
  }
  // The apostrophe and the non-ASCII letter must survive the insert unchanged.
  w->findChild<QLineEdit*>("Artist")->setText("Ünal's");
  QTest::mouseClick(w->findChild<QPushButton*>("Save"), Qt::LeftButton);
  EXPECT_TRUE(dialogs_.Messages().empty()) << dialogs_.Messages().front().toStdString();
  EXPECT_EQ(saved, 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window_.isNull());

  Database& songs = context_.databases.song_database;
  // The music table was empty before, so the only row read back is the one just inserted.
  QueryResult row =
      songs.Query("SELECT artist, filename, sleeve, introlooprepeat, breaklooprepeat FROM music");
  ASSERT_TRUE(row.NextRow());
  EXPECT_EQ(row.ColumnText(0), "Ünal's");
  EXPECT_EQ(row.ColumnText(1), "new.wav");
  // The sleeve is stored as the bare file name, while the field shows the full path.
  EXPECT_EQ(row.ColumnText(2), "a.png");
  EXPECT_EQ(row.ColumnText(3), "2");
  EXPECT_EQ(row.ColumnText(4), "2");
  EXPECT_EQ(
      context_.databases.file_catalogue.LookupText("SELECT added FROM files WHERE file='new.wav'"),
      "Yes");
}

TEST_F(RecordEditorWindowTest, SuggestionListsFollowTheTypingAndKeysMoveBetweenFields) {
  WriteSong("song.wav", 10);
  InsertSong("song.wav");
  // The second row gives the suggestion lists known artist and genre values, including a
  // comma-separated genre.
  context_.databases.song_database.Execute(
      "INSERT INTO music (artist, genre) VALUES ('Abba', 'Pop,Rock')");
  RecordEditorWindow* w = OpenLoaded(RecordEditorWindow::Mode::kEdit, "song.wav");
  ASSERT_NE(w, nullptr);
  QLineEdit* genre = w->findChild<QLineEdit*>("Genre");
  QListWidget* list = w->Suggestions()->List(EditorField::kGenre);
  genre->clear();
  // After the comma, suggestions follow only the last item "ro", and the known "Rock" is offered
  // in lower case.
  QTest::keyClicks(genre, "pop, ro");
  EXPECT_TRUE(list->isVisible());
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_EQ(list->currentItem()->text(), "rock");  // the known values are folded
  // Return replaces the last item with the chosen suggestion and drops the space after the comma.
  QTest::keyClick(genre, Qt::Key_Return);
  EXPECT_EQ(genre->text(), "pop,rock");
  EXPECT_FALSE(list->isVisible());
  // Escape hides a shown list and keeps the text.
  QLineEdit* artist = w->findChild<QLineEdit*>("Artist");
  artist->clear();
  QTest::keyClicks(artist, "ab");
  EXPECT_TRUE(w->Suggestions()->List(EditorField::kArtist)->isVisible());
  // Escape hides the list but leaves the typed "ab" in place.
  QTest::keyClick(artist, Qt::Key_Escape);
  EXPECT_FALSE(w->Suggestions()->List(EditorField::kArtist)->isVisible());
  EXPECT_EQ(artist->text(), "ab");

  QLineEdit* title = w->findChild<QLineEdit*>("Title");
  QLineEdit* catno = w->findChild<QLineEdit*>("Cat.no.");
  title->setFocus();
  // Down and Up move the focus between neighbouring fields, here Title and Cat.no.
  QTest::keyClick(title, Qt::Key_Down);
  EXPECT_EQ(w->focusWidget(), catno);
  QTest::keyClick(catno, Qt::Key_Up);
  EXPECT_EQ(w->focusWidget(), title);
}

TEST_F(RecordEditorWindowTest, PreviewStopsAtTheSelectionEndAndJumpsTheSkip) {
  WriteSong("song.wav", 10);
  const QString id = InsertSong("song.wav");
  // The skip runs from 3 s to 8 s and is stored as minutes:seconds text.
  ASSERT_TRUE(context_.databases.song_database.Execute(
      "UPDATE music SET skipstart = '00:03.0000', skipend = '00:08.0000' WHERE id = " + id));
  ASSERT_TRUE(StartAudio(context_, engine::OutputChoice::kNull).isEmpty());
  RecordEditorWindow* w = OpenLoaded(RecordEditorWindow::Mode::kEdit, "song.wav");
  ASSERT_NE(w, nullptr);
  WaveformCanvas* canvas = w->Canvas();
  const EditorView& view = w->View();
  engine::Engine& engine = context_.audio.engine();
  // Reads the preview stream's byte position and converts it to seconds at the stream's sample
  // rate.
  const auto seconds_at = [&] {
    const engine::Channel stream = context_.preview.stream();
    return engine::ToSeconds(engine.Position(stream), engine.SampleRate(stream)).value;
  };

  // Zoomed to the intro loop, played from its start: the display step that finds the
  // playback past the selection stops it and puts the cursor back.
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(view.TimeToPixel(1.3f), 20));
  QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(view.TimeToPixel(1.3f), 20));
  QTest::mouseClick(ToolButton(w, "Zoom to selection"), Qt::LeftButton);
  EXPECT_NEAR(view.view_start, 1.2, 2e-4);
  EXPECT_NEAR(view.view_end, 1.4, 2e-4);
  EXPECT_NEAR(view.selection_start, 1.2, 2e-4);
  QTest::keyClick(canvas, Qt::Key_Space);
  ASSERT_TRUE(w->PreviewPlaying());
  // The playback position is set directly in bytes: at 1.3 s, inside the selection, the tick keeps
  // playing and moves the cursor along; at 1.45 s, past the 1.4 s end, it stops.
  engine.SetPosition(context_.preview.stream(), engine::Bytes(view.Bytes(1.3f)));
  w->PreviewTick();
  EXPECT_TRUE(w->PreviewPlaying());
  EXPECT_GE(view.cursor, 1.3f);
  engine.SetPosition(context_.preview.stream(), engine::Bytes(view.Bytes(1.45f)));
  w->PreviewTick();
  EXPECT_FALSE(w->PreviewPlaying());
  EXPECT_FLOAT_EQ(view.cursor, view.selection_start);
  // Stopping also resets the canvas play line.
  EXPECT_EQ(canvas->PlayLine(), -1);

  // From just before the skip, playback goes on at its end at once.
  QTest::mouseClick(ToolButton(w, "Zoom full"), Qt::LeftButton);
  // The cursor is put at 2.9 s, a tenth of a second before the skip starts at 3 s.
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(view.TimeToPixel(2.9f), 20));
  QTest::keyClick(canvas, Qt::Key_Space);
  ASSERT_TRUE(w->PreviewPlaying());
  // Without the jump the song would take five seconds to get there.
  EXPECT_TRUE(QTest::qWaitFor([&] { return seconds_at() >= 8.0; }, 3000)) << seconds_at();
  EXPECT_LT(seconds_at(), 8.0 + 1.0);
  QTest::keyClick(canvas, Qt::Key_Space);
  EXPECT_FALSE(w->PreviewPlaying());
}

TEST_F(RecordEditorWindowTest, ASleeveThatIsNoPictureIsKeptButNotChosen) {
  WriteSong("song.wav", 10);
  const QString id = InsertSong("song.wav");
  const QString sleeves = context_.preferences.Path_sleevesfiles;
  // The file has a picture's extension but holds plain text.
  root_.Write("sleeves/broken.png", "not a picture");
  ASSERT_TRUE(context_.databases.song_database.Execute(
      "UPDATE music SET sleeve = 'broken.png' WHERE id = " + id));
  RecordEditorWindow* w = OpenLoaded(RecordEditorWindow::Mode::kEdit, "song.wav");
  ASSERT_NE(w, nullptr);
  QLineEdit* sleeve = w->findChild<QLineEdit*>("Sleeve");
  // The stored sleeve name is shown with the sleeves path even though the picture cannot be
  // loaded.
  EXPECT_EQ(sleeve->text(), sleeves + "broken.png");

  // Choosing the broken file again is refused with a message naming it. The save that follows
  // still keeps the stored "broken.png".
  dialogs_.ChooseNext(sleeves + "broken.png");
  QTest::mouseClick(ToolButton(w, "Choose folder"), Qt::LeftButton);
  EXPECT_EQ(dialogs_.Messages(),
            std::vector<QString>{"File open error|" + sleeves +
                                 "broken.png is not a picture that can be shown."});
  dialogs_.Clear();
  QTest::mouseClick(w->findChild<QPushButton*>("Save"), Qt::LeftButton);
  EXPECT_TRUE(dialogs_.Messages().empty()) << dialogs_.Messages().front().toStdString();
  EXPECT_EQ(Column(id, "sleeve"), "broken.png");
}

TEST_F(RecordEditorWindowTest, SuggestFillsTheMarkersFromTheAnalysisAndDrawsItsGrid) {
  // 32 bars at 124 BPM: drums-only intro, a full phrase, a breakdown, a drums-and-bass outro.
  const test::SyntheticSong synthetic = test::SynthesizeSong(test::ShortSongPlan(124, 3));
  std::string written;
  ASSERT_TRUE(
      test::WriteSyntheticSong(synthetic, (music_ + "suggest").toStdString(), "wav", &written));
  const test::SongTruth& truth = synthetic.truth;
  // One beat at the true tempo (60/124, about 0.48 s) is the tolerance for the suggested marker
  // times.
  const double beat = 60.0 / truth.bpm;
  const QString id = InsertSong("suggest.wav");
  RecordEditorWindow* w = OpenLoaded(RecordEditorWindow::Mode::kEdit, "suggest.wav");
  ASSERT_NE(w, nullptr);
  QPushButton* suggest = w->findChild<QPushButton*>("Suggest");
  QLabel* status = w->findChild<QLabel*>("SuggestionStatus");

  // The stored markers are the user's: the suggestion asks first, and No keeps them.
  dialogs_.AnswerNext(DialogAnswer::kNo);
  QTest::mouseClick(suggest, Qt::LeftButton);
  EXPECT_EQ(dialogs_.Messages(),
            std::vector<QString>{"Warning|Do you want to replace the intro and break markers "
                                 "with the suggested ones?"});
  EXPECT_EQ(w->Analysis(), nullptr);
  EXPECT_EQ(w->Song().record.introstart, 1);

  dialogs_.AnswerNext(DialogAnswer::kYes);
  // After Yes, the analysis runs in the background and the status reads "Analysing..." until
  // SuggestTick takes up the finished result.
  QTest::mouseClick(suggest, Qt::LeftButton);
  ASSERT_NE(w->Analysis(), nullptr);
  EXPECT_EQ(status->text(), "Analysing...");
  w->Analysis()->Wait();
  w->SuggestTick();
  EXPECT_EQ(w->Analysis(), nullptr);
  EXPECT_TRUE(status->text().startsWith("Suggested: ")) << status->text().toStdString();
  const SongRecord& r = w->Song().record;
  ASSERT_TRUE(truth.intro.found && truth.brk.found);
  EXPECT_NEAR(r.introstart, truth.intro.start, beat);
  EXPECT_NEAR(r.breakstart, truth.brk.start, beat);
  // The BPM field shows the suggested tempo formatted by BpmFieldText.
  EXPECT_EQ(w->findChild<QLineEdit*>("BPM")->text(), BpmFieldText(r.bpm));
  EXPECT_NEAR(r.bpm, 124, 0.05);

  // The grid: a downbeat's tick across the separator, none between the beats.
  const QImage& marked = w->Renderer().Image(CanvasRenderer::kMarked);
  const int middle = marked.height() / 2;
  // A downbeat from the middle of the song is used, away from its start and end.
  const double downbeat = truth.downbeats[truth.downbeats.size() / 2];
  const int x = w->View().TimeToPixel(static_cast<float>(downbeat));
  bool ticked = false;
  for (int dx = -1; dx <= 1; ++dx) {
    ticked |= (marked.pixel(x + dx, middle - 8) & kRgbMask) == 0xff50ff;
  }
  EXPECT_TRUE(ticked);
  const int between = w->View().TimeToPixel(static_cast<float>(downbeat + beat / 2));
  EXPECT_NE(marked.pixel(between, middle - 8) & kRgbMask, 0xff50ffu);

  // What it filled passes the checks and is saved.
  QTest::mouseClick(w->findChild<QPushButton*>("Save"), Qt::LeftButton);
  // The two recorded messages are the two questions asked above; the save adds none.
  EXPECT_TRUE(dialogs_.Messages().size() == 2) << dialogs_.Messages().back().toStdString();
  EXPECT_NE(Column(id, "introstart"), "00:01.0000");
}

TEST_F(RecordEditorWindowTest, ASongJustAddedGetsItsSuggestionWithoutAQuestion) {
  const test::SyntheticSong synthetic = test::SynthesizeSong(test::ShortSongPlan(131.5, 5));
  std::string written;
  ASSERT_TRUE(
      test::WriteSyntheticSong(synthetic, (music_ + "added").toStdString(), "wav", &written));
  // In Add mode the analysis starts as soon as the song is loaded, without asking first.
  RecordEditorWindow* w = OpenLoaded(RecordEditorWindow::Mode::kAdd, "added.wav", "131.50");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->Analysis(), nullptr);
  w->Analysis()->Wait();
  w->SuggestTick();
  EXPECT_TRUE(dialogs_.Messages().empty());
  // The tolerance is one beat at 131.5 BPM, about 0.46 s.
  EXPECT_NEAR(w->Song().record.introstart, synthetic.truth.intro.start, 60 / 131.5);
  EXPECT_GT(w->Song().record.breakend, w->Song().record.breakstart);

  // A file the analysis cannot read says so and changes nothing.
  WriteSong("tone.wav", 0.3);
  // This window is opened directly, so window_ still points to the first one, and it is closed by
  // hand because TearDown closes only window_.
  RecordEditorWindow* tone = RecordEditorWindow::Open(
      context_, &opener_, RecordEditorWindow::Mode::kAdd, music_ + "tone.wav", "120");
  ASSERT_NE(tone, nullptr);
  tone->Loader()->Wait();
  tone->Tick();
  tone->Analysis()->Wait();
  tone->SuggestTick();
  EXPECT_TRUE(tone->findChild<QLabel*>("SuggestionStatus")->text().startsWith("No suggestion: "))
      << tone->findChild<QLabel*>("SuggestionStatus")->text().toStdString();
  EXPECT_EQ(tone->Song().record.introstart, 0);
  tone->CloseEditor();
}

TEST_F(RecordEditorWindowTest, RefusedSaveKeepsTheEditorOpen) {
  WriteSong("song.wav", 10);
  const QString id = InsertSong("song.wav");
  RecordEditorWindow* w = OpenLoaded(RecordEditorWindow::Mode::kEdit, "song.wav");
  ASSERT_NE(w, nullptr);
  // Deleting the intro end marker makes the record fail the save checks.
  w->findChild<QComboBox*>("Marker")->setCurrentText("Intro end");
  QTest::mouseClick(w->findChild<QPushButton*>("Delete"), Qt::LeftButton);
  w->findChild<QLineEdit*>("Artist")->setText("Changed");
  QTest::mouseClick(w->findChild<QPushButton*>("Save"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A refused save shows one message listing what is missing, leaves the window open and the
  // opener disabled, and does not write the changed artist.
  ASSERT_FALSE(window_.isNull());
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_TRUE(dialogs_.Messages()[0].contains("- Intro end marker not set"));
  EXPECT_EQ(Column(id, "artist"), "Don't");
  EXPECT_FALSE(opener_.isEnabled());
}

TEST_F(RecordEditorWindowTest, FilesItCannotOpenGiveAMessageAndReleaseTheOpener) {
  // Vanished before the editor opened.
  InsertSong("gone.wav");
  // When the file is missing, Open returns null at once, shows a message and enables the opener
  // again.
  EXPECT_EQ(RecordEditorWindow::Open(context_, &opener_, RecordEditorWindow::Mode::kEdit,
                                     music_ + "gone.wav"),
            nullptr);
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0],
            "Action not allowed|File " + music_ + "gone.wav does not exists");
  EXPECT_TRUE(opener_.isEnabled());

  // Not audio at all.
  dialogs_.Clear();
  // The file is named .wav but holds text, so Open still returns a window; the failed decode then
  // shows a message and closes that window with a deferred delete.
  root_.Write("music/noise.wav", "this is no audio file");
  InsertSong("noise.wav");
  RecordEditorWindow* w = OpenLoaded(RecordEditorWindow::Mode::kEdit, "noise.wav");
  ASSERT_NE(w, nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window_.isNull());
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_TRUE(dialogs_.Messages()[0].startsWith("Action not allowed|Cannot decode"))
      << dialogs_.Messages()[0].toStdString();
  EXPECT_TRUE(opener_.isEnabled());
}

TEST_F(RecordEditorWindowTest, AShortFileOpensInAddModeAndTheBpmFieldIsFiltered) {
  WriteSong("short.wav", 0.2);
  // The tempo text passed to Open is shown as given, "127.5", not reformatted to two decimals.
  RecordEditorWindow* w = OpenLoaded(RecordEditorWindow::Mode::kAdd, "short.wav", "127.5");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Tunewright - Database - Add record [short.wav]");
  EXPECT_TRUE(w->isVisible());
  EXPECT_NEAR(w->View().SongSeconds(), 0.2, 1e-3);
  QLineEdit* bpm = w->findChild<QLineEdit*>("BPM");
  EXPECT_EQ(bpm->text(), "127.5");
  // A click in the middle of a 0.2 s song puts the cursor inside (0, SongSeconds].
  const int x = w->Canvas()->width() / 2;
  QTest::mouseClick(w->Canvas(), Qt::LeftButton, {}, QPoint(x, 20));
  EXPECT_EQ(w->View().cursor_pixel, x);
  EXPECT_GT(w->View().cursor, 0);
  EXPECT_LE(w->View().cursor, w->View().SongSeconds());
  // Dragging to the canvas width, one past the last pixel, still keeps the selection end within
  // the song length.
  Drag(w->Canvas(), 10, w->Canvas()->width());
  EXPECT_LE(w->View().selection_end, w->View().SongSeconds() + 1e-4);

  // Letters are removed from the BPM text ("12a8.5x3" becomes "128.53"), and "1234567" is cut to
  // "123456".
  for (const auto& [typed, shown] : {std::pair{"12a8.5x3", "128.53"}, {"1234567", "123456"}}) {
    bpm->setText(typed);
    EXPECT_EQ(bpm->text(), shown);
  }
  // Cancel closes the editor in Add mode without inserting a row.
  QTest::mouseClick(w->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window_.isNull());
  EXPECT_TRUE(opener_.isEnabled());
  EXPECT_EQ(context_.databases.song_database.LookupText("SELECT COUNT(id) FROM music"), "0");
}

}  // namespace
}  // namespace tw::editor
