#ifndef TUNEWRIGHT_WIDGETS_OPENER_LOCK_H_
#define TUNEWRIGHT_WIDGETS_OPENER_LOCK_H_

#include <algorithm>

#include <QPointer>
#include <QWidget>

namespace tw {

// Keeps the window that opened another one disabled for the lock's lifetime: a member of the
// opened window, so the opener comes back when that window is destroyed, whichever way it
// closes. The opened window must not be the opener's child: Qt disables a disabled widget's
// child windows as well. The opener may go first; the lock then does nothing.
class OpenerLock {
 public:
  explicit OpenerLock(QWidget* opener) : opener_(opener) {
    if (opener_) opener_->setEnabled(false);
  }
  OpenerLock(const OpenerLock&) = delete;
  OpenerLock& operator=(const OpenerLock&) = delete;
  ~OpenerLock() { Release(); }

  // Gives the opener back early (a window that hides before it is destroyed).
  void Release() {
    if (opener_) opener_->setEnabled(true);
    opener_ = nullptr;
  }
  QWidget* opener() const { return opener_; }

 private:
  QPointer<QWidget> opener_;
};

// Places a window opened over `opener` 40 pixels right of and below it, with its size but not
// below the window's minimum size; without an opener the window is 1000 x 700.
inline void PlaceOverOpener(QWidget* window, const QWidget* opener) {
  if (opener == nullptr) {
    window->resize(1000, 700);
    return;
  }
  const QRect frame = opener->geometry();
  window->setGeometry(frame.x() + 40, frame.y() + 40,
                      std::max(frame.width(), window->minimumWidth()),
                      std::max(frame.height(), window->minimumHeight()));
}

}  // namespace tw

#endif  // TUNEWRIGHT_WIDGETS_OPENER_LOCK_H_
