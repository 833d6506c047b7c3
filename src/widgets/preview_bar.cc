/*
 * A small play/stop/position bar over a PreviewSlot. Start sizes the slider to the slot's length
 * in 4-byte frames and starts a 500 ms timer. Tick moves the slider to the playing position and
 * calls Stop once the slot no longer plays. Slider moves seek the slot and refresh the tooltip.
 * The play button only calls on_play_; Start is left to the owner.
 */
#include "widgets/preview_bar.h"

#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "audio/preview_slot.h"
#include "playlist/playlist_rows.h"

namespace tw {
namespace {

constexpr int kTickMs = 500;

QToolButton* IconButton(QWidget* parent, const QIcon& icon, int icon_size, const char* tip) {
  auto* button = new QToolButton(parent);
  button->setIcon(icon);
  button->setIconSize(QSize(icon_size, icon_size));
  button->setToolTip(QString::fromLatin1(tip));
  button->setAutoRaise(true);
  return button;
}

}  // namespace

PreviewBar::PreviewBar(PreviewSlot& slot, const QIcon& play_icon, const QIcon& stop_icon,
                       QWidget* parent)
    : QWidget(parent),
      slot_(slot),
      play_(IconButton(this, play_icon, 14, "Play")),
      stop_(IconButton(this, stop_icon, 16, "Stop")),
      position_(new QSlider(Qt::Horizontal, this)),
      tick_(new QTimer(this)) {
  // The slider stays empty and disabled until Start has a slot to measure.
  position_->setRange(0, 0);
  position_->setEnabled(false);
  tick_->setInterval(kTickMs);
  connect(tick_, &QTimer::timeout, this, &PreviewBar::Tick);
  connect(play_, &QToolButton::clicked, this, [this] {
    if (on_play_) on_play_();
  });
  connect(stop_, &QToolButton::clicked, this, &PreviewBar::Stop);
  // Only the user's moves seek; Tick sets the value under a blocker.
  connect(position_, &QSlider::valueChanged, this, &PreviewBar::Seek);
}

void PreviewBar::Start() {
  if (!slot_.Exists()) return;
  // The slider holds an int, which a long set's byte count overflows: it counts frames
  // (4 bytes each), enough for 13 hours.
  const QSignalBlocker block(position_);
  // Example: a length of 4,000,000 bytes gives a range of 0 to 1,000,000 frames.
  position_->setRange(0, static_cast<int>(slot_.LengthBytes() / 4));
  position_->setValue(0);
  position_->setEnabled(true);
  tick_->start();
}

void PreviewBar::Stop() {
  tick_->stop();
  slot_.Stop();
  // setRange can change the value and emit valueChanged, which the blocker keeps from reaching
  // Seek.
  const QSignalBlocker block(position_);
  position_->setRange(0, 0);
  position_->setEnabled(false);
}

void PreviewBar::Tick() {
  // Playback that ended by itself resets the bar in the same way as the stop button does.
  if (!slot_.Playing()) {
    Stop();
    return;
  }
  const QSignalBlocker block(position_);
  position_->setValue(static_cast<int>(slot_.PositionBytes() / 4));
}

bool PreviewBar::TickRunning() const { return tick_->isActive(); }

void PreviewBar::Seek(int value) {
  // Without a slot, slider moves do nothing.
  if (!slot_.Exists()) return;
  const int64_t bytes = static_cast<int64_t>(value) * 4;
  slot_.SetPositionBytes(bytes);
  // The tooltip reads position / length as "mm:ss", for example "01:05 / 04:30".
  position_->setToolTip(FormatDuration(slot_.BytesToSeconds(bytes), false) + " / " +
                        FormatDuration(slot_.BytesToSeconds(slot_.LengthBytes()), false));
}

// The layout is fixed: the slider starts at x = 105 and takes the remaining width less 125, never
// below 0 on a narrow bar.
void PreviewBar::resizeEvent(QResizeEvent*) {
  play_->setGeometry(5, 0, 30, 30);
  stop_->setGeometry(45, 0, 30, 30);
  position_->setGeometry(105, 5, std::max(0, width() - 125), 30);
}

}  // namespace tw
