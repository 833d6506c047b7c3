#ifndef TUNEWRIGHT_WIDGETS_PREVIEW_BAR_H_
#define TUNEWRIGHT_WIDGETS_PREVIEW_BAR_H_

#include <functional>

#include <QIcon>
#include <QWidget>

class QSlider;
class QTimer;
class QToolButton;

namespace tw {

class PreviewSlot;

// The play and stop buttons and the position bar of a window that previews songs, over the
// program's one PreviewSlot. The window decides what to play (it handles the play button
// through `on_play`) and calls Start once the slot plays; a 500 ms tick moves the bar and
// stops the display when the slot no longer plays. The bar lays out its own children in the
// rectangle the window gives it.
class PreviewBar : public QWidget {
 public:
  PreviewBar(PreviewSlot& slot, const QIcon& play_icon, const QIcon& stop_icon, QWidget* parent);

  // The play button's handler.
  void SetPlayHandler(std::function<void()> on_play) { on_play_ = std::move(on_play); }
  // Shows a preview that the slot has just started.
  void Start();
  // Stops the slot and the display; harmless when nothing plays.
  void Stop();
  // What the 500 ms timer does: moves the bar, stops at the end. Tests call it directly.
  void Tick();

  QToolButton* PlayButton() const { return play_; }
  QToolButton* StopButton() const { return stop_; }
  QSlider* PositionBar() const { return position_; }
  bool TickRunning() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Seek(int value);

  PreviewSlot& slot_;
  std::function<void()> on_play_;
  QToolButton* play_;
  QToolButton* stop_;
  QSlider* position_;
  QTimer* tick_;
};

}  // namespace tw

#endif  // TUNEWRIGHT_WIDGETS_PREVIEW_BAR_H_
