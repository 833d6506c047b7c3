// The record editor window on a 6-minute MP3 made here (a drum loop through lame): the time
// from opening the editor (Add mode, as after "Add song") to the window shown with its first
// waveform, and to the complete one; then cursor clicks, drag updates and wheel zooms sent to
// the canvas as mouse events, each timed with the repaint of the canvas.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "app/core/app_context.h"
#include "app/core/console_dialogs.h"
#include "editor/record_editor_window.h"
#include "editor/waveform_canvas.h"
#include "engine/decode_fixtures.h"
#include "timing_stats.h"

namespace {

using tw::bench::Clock;
using tw::bench::Ms;
using tw::bench::Stats;
using tw::editor::RecordEditorWindow;

void Mouse(QWidget* canvas, QEvent::Type type, int x, Qt::MouseButton button) {
  QMouseEvent event(type, QPointF(x, 10), canvas->mapToGlobal(QPointF(x, 10)), button,
                    type == QEvent::MouseMove ? Qt::LeftButton : button, {});
  QApplication::sendEvent(canvas, &event);
}

// Sends the event and paints what it changed, as the next frame would.
template <typename F>
double Timed(QWidget* canvas, F&& send) {
  const auto t = Clock::now();
  send();
  canvas->repaint();
  return Ms(Clock::now() - t);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!tw::test::HaveProgram("lame")) {
    std::printf("lame is not installed\n");
    return 1;
  }
  tw::test::TempDir dir;
  const std::string wav = dir.File("six.wav"), mp3 = dir.File("six.mp3");
  tw::test::WriteWav(wav, tw::test::MakeDrumTrack(126, 360, 7), 2);
  if (!tw::test::RunQuietly("lame --quiet -b 192 " + wav + " " + mp3)) return 1;

  QTemporaryDir root;
  tw::ConsoleDialogs dialogs;
  tw::AppContext context(root.path(), dialogs);
  // A 1400-pixel window, so the canvas is 1200 x 200.
  QWidget opener;
  opener.resize(1400, 600);

  const auto start = Clock::now();
  RecordEditorWindow* w = RecordEditorWindow::Open(context, &opener, RecordEditorWindow::Mode::kAdd,
                                                   QString::fromStdString(mp3), "126");
  if (w == nullptr) return 1;
  // The load timer's work, looked at every 2 ms rather than every 40.
  while (!w->isVisible() && w->Loader()->Running()) {
    w->Tick();
    if (!w->isVisible()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  QApplication::processEvents();
  const double shown = Ms(Clock::now() - start);
  w->Loader()->Wait();
  w->Tick();
  w->Canvas()->repaint();
  const double complete = Ms(Clock::now() - start);
  std::printf("editor on a 6-minute MP3: shown with its waveform %6.1f ms, complete %6.1f ms\n",
              shown, complete);

  QWidget* canvas = w->Canvas();
  const int width = canvas->width();
  Stats click, drag, zoom;
  for (int x = 0; x < width; x += 11) {
    click.Add(Timed(canvas, [&] {
      Mouse(canvas, QEvent::MouseButtonPress, x, Qt::LeftButton);
      Mouse(canvas, QEvent::MouseButtonRelease, x, Qt::LeftButton);
    }));
  }
  Mouse(canvas, QEvent::MouseButtonPress, width / 2, Qt::LeftButton);
  for (int x = width / 2; x >= 0; x -= 5) {
    drag.Add(Timed(canvas, [&] { Mouse(canvas, QEvent::MouseMove, x, Qt::NoButton); }));
  }
  for (int x = 0; x < width; x += 5) {
    drag.Add(Timed(canvas, [&] { Mouse(canvas, QEvent::MouseMove, x, Qt::NoButton); }));
  }
  Mouse(canvas, QEvent::MouseButtonRelease, width - 1, Qt::LeftButton);
  Mouse(canvas, QEvent::MouseButtonPress, width / 3, Qt::LeftButton);
  Mouse(canvas, QEvent::MouseButtonRelease, width / 3, Qt::LeftButton);
  for (int delta : {120, 120, 120, 120, 120, 120, -120, -120, -120, -120, -120, -120}) {
    zoom.Add(Timed(canvas, [&] {
      QWheelEvent wheel(QPointF(10, 10), canvas->mapToGlobal(QPointF(10, 10)), QPoint(),
                        QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(canvas, &wheel);
    }));
  }
  std::printf("%d x %d canvas:\n", width, canvas->height());
  click.Print("cursor click, full view");
  drag.Print("drag selection update, full view");
  zoom.Print("wheel zoom step (re-read + draw)");
  w->CloseEditor();
  return 0;
}
