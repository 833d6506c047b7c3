/*
 * Shows a fixed-size status window with a wrapping text and a Cancel button, centred over the
 * window given to it. Cancel and the close box both only call the owner's cancel callback; hiding
 * and deleting the window are left to its owner.
 */
#include "library/scan_progress_window.h"

#include <utility>

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace tw {
namespace {

constexpr char kTitle[] = "Tunewright - Music library - Add folder";
constexpr int kWidth = 600;
constexpr int kHeight = 190;

}  // namespace

// Without a parent this is its own top-level window; it has title, close and minimise hints but no
// maximise.
ScanProgressWindow::ScanProgressWindow(const QWidget* over, std::function<void()> on_cancel)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint),
      on_cancel_(std::move(on_cancel)) {
  setWindowTitle(kTitle);
  setFixedSize(kWidth, kHeight);
  if (over != nullptr) setFont(over->font());
  text_ = new QLabel("Collecting files...", this);
  text_->setGeometry(10, 20, 580, 80);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text_->setWordWrap(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setGeometry(480, 140, 100, 30);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (on_cancel_) on_cancel_();
  });
  if (over != nullptr) {
    const QRect frame = over->geometry();
    // For example, over a frame at (100, 100) sized 800 by 600, the window goes to (200, 305).
    move(frame.x() + (frame.width() - kWidth) / 2, frame.y() + (frame.height() - kHeight) / 2);
  }
}

void ScanProgressWindow::SetText(const QString& text) { text_->setText(text); }

void ScanProgressWindow::closeEvent(QCloseEvent* event) {
  // The owner closes the window when the scan has stopped; the close box only asks for that.
  event->ignore();
  // With no callback given, the close box does nothing.
  if (on_cancel_) on_cancel_();
}

}  // namespace tw
