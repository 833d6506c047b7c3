#ifndef TUNEWRIGHT_LIBRARY_SCAN_PROGRESS_WINDOW_H_
#define TUNEWRIGHT_LIBRARY_SCAN_PROGRESS_WINDOW_H_

#include <functional>

#include <QWidget>

class QLabel;
class QPushButton;

namespace tw {

// The folder scan's progress: the file in hand and a Cancel button. Its close box cancels
// too; the music library closes the window once the scan has been cancelled or has ended.
class ScanProgressWindow : public QWidget {
 public:
  // Centred on `over`, which stays this window's owner only in spirit: the window has no
  // parent, since the music library is disabled while it shows.
  ScanProgressWindow(const QWidget* over, std::function<void()> on_cancel);

  void SetText(const QString& text);
  QLabel* Text() const { return text_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::function<void()> on_cancel_;
  QLabel* text_;
  QPushButton* cancel_;
};

}  // namespace tw

#endif  // TUNEWRIGHT_LIBRARY_SCAN_PROGRESS_WINDOW_H_
