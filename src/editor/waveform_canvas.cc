/*
 * Shows a picture it does not own and a one-pixel play line, and turns mouse, wheel and key events
 * into calls on the owner's handlers with a column x. Show only stores the pointer and schedules a
 * repaint, so the QImage must stay valid for as long as it is shown: paintEvent reads it on every
 * repaint. Picture pixels map one-to-one to canvas pixels, so a column in the picture is the same
 * column in every event.
 */
#include "editor/waveform_canvas.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace tw::editor {

namespace {

// The preview's play line, (192, 192, 192).
const QColor kPlayLineColour(192, 192, 192);

// The floating position is cut towards zero, so 12.7 becomes column 12.
int EventX(const QMouseEvent* event) { return static_cast<int>(event->position().x()); }

}  // namespace

WaveformCanvas::WaveformCanvas(QWidget* parent) : QWidget(parent) {
  // Every pixel comes from a picture: nothing needs the background erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Strong focus lets a click or Tab give the canvas focus, which keyPressEvent needs to see
  // Space.
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves arrive only while a button is down; drag also requires the left button
  // through left_held_.
  setMouseTracking(false);
}

void WaveformCanvas::Show(const QImage* picture, const QRect& changed) {
  picture_ = picture;
  if (changed.isEmpty()) {
    update();
  } else {
    update(changed);
  }
}

// Only the old and new one-pixel columns are repainted: moving from 40 to 41 repaints columns 40
// and 41, and -1 on either side repaints nothing for that side.
void WaveformCanvas::SetPlayLine(int x) {
  if (x == play_line_) return;
  const int old = play_line_;
  play_line_ = x;
  if (old >= 0) update(old, 0, 1, height());
  if (x >= 0) update(x, 0, 1, height());
}

void WaveformCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  if (picture_ == nullptr || picture_->isNull()) {
    painter.fillRect(dirty, Qt::black);
    return;
  }
  // The dirty rectangle doubles as the source rectangle, since picture and canvas share
  // coordinates.
  painter.drawImage(dirty.topLeft(), *picture_, dirty);
  // A canvas larger than its picture (between a resize and the settled redraw) stays black.
  if (!picture_->rect().contains(dirty)) {
    // A strip right of the picture and one below it; the rectangles run past the canvas and are
    // clipped by the painter.
    painter.fillRect(QRect(picture_->width(), 0, width(), height()), Qt::black);
    painter.fillRect(QRect(0, picture_->height(), width(), height()), Qt::black);
  }
  if (play_line_ >= 0 && play_line_ >= dirty.left() && play_line_ <= dirty.right()) {
    painter.setPen(kPlayLineColour);
    painter.drawLine(play_line_, 0, play_line_, height());
  }
}

void WaveformCanvas::mousePressEvent(QMouseEvent* event) {
  const int x = EventX(event);
  // Inside accepts x equal to width(), one column past the last pixel.
  if (!Inside(x)) return;
  if (event->button() == Qt::LeftButton) {
    left_held_ = true;
    if (handlers_.left_down) handlers_.left_down(x);
  } else if (event->button() == Qt::RightButton) {
    if (handlers_.right_click) handlers_.right_click(x);
  }
}

void WaveformCanvas::mouseMoveEvent(QMouseEvent* event) {
  const int x = EventX(event);
  if (!Inside(x) || !left_held_) return;
  if (handlers_.drag) handlers_.drag(x);
}

void WaveformCanvas::mouseReleaseEvent(QMouseEvent* event) {
  // The flag clears on any left release, even outside the canvas, so a drag never resumes without
  // a new press.
  if (event->button() == Qt::LeftButton) left_held_ = false;
}

void WaveformCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  const int x = EventX(event);
  if (!Inside(x)) return;
  if (event->button() == Qt::LeftButton) {
    if (handlers_.left_double_click) handlers_.left_double_click(x);
  } else if (event->button() == Qt::RightButton) {
    if (handlers_.right_double_click) handlers_.right_double_click(x);
  }
}

void WaveformCanvas::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  // A negative y delta, the usual wheel-down, is reported as outwards.
  if (handlers_.wheel) handlers_.wheel(delta < 0);
  // Accepted even without a wheel handler, so the parent never scrolls from the canvas's wheel
  // events.
  event->accept();
}

void WaveformCanvas::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && handlers_.space) {
    handlers_.space();
    return;
  }
  // Every other key, and Space with no handler, goes to QWidget, which passes it on to the parent.
  QWidget::keyPressEvent(event);
}

}  // namespace tw::editor
