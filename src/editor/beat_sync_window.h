#ifndef TUNEWRIGHT_EDITOR_BEAT_SYNC_WINDOW_H_
#define TUNEWRIGHT_EDITOR_BEAT_SYNC_WINDOW_H_

#include <array>
#include <memory>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "audio/beat_sync_test.h"
#include "data/song_record.h"
#include "widgets/opener_lock.h"

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace tw {
struct AppContext;
}  // namespace tw

namespace tw::editor {

// What the beat sync test shows of the editor: its record as it stands (unsaved), the Artist
// and Title fields as typed, and its title (the mode word and the file name come from it).
struct BeatTestSource {
  SongRecord record;
  QString artist;
  QString title;
  QString editor_title;
};

// The beat sync test window over the record editor, which stays disabled while it is open. The
// test itself (streams, syncs, the displays' rules) is BeatSyncTest on TestMixer; this window
// shows it and forwards its buttons, and its two 100 ms timers run the test's ticks.
class BeatSyncWindow : public QWidget {
 public:
  BeatSyncWindow(AppContext& context, QWidget* editor, const BeatTestSource& source);
  ~BeatSyncWindow() override;

  // The frames' Play and Stop; the "Close" button.
  void StartBeatTest(TestSection section);
  void StopBeatTest(TestSection section);
  void CloseBeatSyncTest();
  // A section's display timer, as it fires.
  void BeatTestTick(TestSection section);

  const BeatSyncTest& Test() const { return test_; }
  bool TimerActive(TestSection section) const { return timers_[Index(section)]->isActive(); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  static int Index(TestSection s) { return s == TestSection::kIntro ? 0 : 1; }
  void Build(const BeatTestSource& source);
  // Brings the timers, bars and labels in line with the test.
  void Show();

  AppContext& context_;
  OpenerLock lock_;
  BeatSyncTest test_;
  QElapsedTimer clock_;
  std::array<std::unique_ptr<QTimer>, 2> timers_;
  QSlider* volume_ = nullptr;
  std::array<QSlider*, 2> bars_{};
  std::array<QLabel*, 2> remaining_{};
};

}  // namespace tw::editor

#endif  // TUNEWRIGHT_EDITOR_BEAT_SYNC_WINDOW_H_
