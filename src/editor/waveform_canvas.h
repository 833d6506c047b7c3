#ifndef TUNEWRIGHT_EDITOR_WAVEFORM_CANVAS_H_
#define TUNEWRIGHT_EDITOR_WAVEFORM_CANVAS_H_

#include <functional>

#include <QWidget>

class QImage;

namespace tw::editor {

// The waveform canvas: shows one of the renderer's pictures, plus the preview's play line,
// and hands every mouse, wheel and key event to its owner. It draws nothing of its own, so
// the pictures stay the one truth the tests read.
class WaveformCanvas : public QWidget {
 public:
  struct Handlers {
    std::function<void(int x)> left_down;
    std::function<void(int x)> drag;  // a move while the left button is held
    std::function<void(int x)> right_click;
    std::function<void(int x)> left_double_click;
    std::function<void(int x)> right_double_click;
    std::function<void(bool outwards)> wheel;
    std::function<void()> space;
  };

  explicit WaveformCanvas(QWidget* parent);

  void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
  // The picture shown; `changed` is the stretch of columns that differ from what is shown
  // (an empty rectangle repaints the whole canvas).
  void Show(const QImage* picture, const QRect& changed = QRect());
  // The preview's play line at x, or none (x < 0).
  void SetPlayLine(int x);
  int PlayLine() const { return play_line_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Events left of the canvas or beyond its right edge are ignored.
  bool Inside(int x) const { return x >= 0 && x <= width(); }

  Handlers handlers_;
  const QImage* picture_ = nullptr;
  int play_line_ = -1;
  bool left_held_ = false;
};

}  // namespace tw::editor

#endif  // TUNEWRIGHT_EDITOR_WAVEFORM_CANVAS_H_
