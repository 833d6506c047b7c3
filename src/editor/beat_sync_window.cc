/*
 * Runs a fixed-size top-level window that drives a BeatSyncTest for the song open in the record
 * editor. It has an Intro frame and a Break frame, each with Play and Stop buttons, a disabled
 * progress slider and a remaining-time label, plus one volume slider for the test beats. Each
 * button and timer tick calls into test_ and then Show, which rereads the test's state and starts
 * or stops each section's 100 ms timer to match. clock_ starts before the window is built, and
 * each tick hands its elapsed milliseconds to the test. Closing the window stops both sections and
 * releases the editor through lock_.
 */
#include "editor/beat_sync_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include "app/core/app_context.h"

namespace tw::editor {
namespace {

// The fixed size is also used to centre the window over the editor.
constexpr int kWidth = 550, kHeight = 230;
constexpr int kTickMs = 100;
// The volume slider's starting value, within its range of 0 to 150.
constexpr int kInitialVolume = 75;

}  // namespace

BeatSyncWindow::BeatSyncWindow(AppContext& context, QWidget* editor, const BeatTestSource& source)
    // Not the editor's child: the editor is disabled while this window is open.
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      context_(context),
      lock_(editor),
      test_(context.audio.engine(), context.audio.test_mixer(), context.paths.BeatsFile(),
            source.record) {
  // The window is deleted once it closes, so closeEvent is the last point at which the test can be
  // stopped and the editor released.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(BeatTestTitle(source.editor_title));
  setFixedSize(kWidth, kHeight);
  // With the editor centred at (800, 500), this window's top-left corner lands at (525, 385).
  if (editor) move(editor->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
  clock_.start();
  Build(source);
  // Build sets the slider's value before connecting it, so the starting volume reaches the test
  // only through this call.
  test_.SetBeatVolume(volume_->value());
  // Fills the bars and labels from the test's first displays and aligns the timers with its state.
  Show();
}

BeatSyncWindow::~BeatSyncWindow() = default;

void BeatSyncWindow::Build(const BeatTestSource& source) {
  const QString family = context_.interface_font_family;
  QFont caption_font(family, 10);
  caption_font.setBold(true);

  auto* close = new QPushButton("Close", this);
  close->setObjectName("Close");
  close->setGeometry(440, 10, 100, 30);
  // Goes through close(), so the Close button also runs closeEvent's stops and releases the lock.
  connect(close, &QPushButton::clicked, this, [this] { CloseBeatSyncTest(); });
  auto* caption = new QLabel("Volume of overlapping test-beats", this);
  caption->setGeometry(10, 10, 300, 30);
  caption->setFont(caption_font);
  volume_ = new QSlider(Qt::Horizontal, this);
  volume_->setObjectName("Volume");
  volume_->setGeometry(320, 15, 100, 30);
  volume_->setRange(0, 150);
  volume_->setValue(kInitialVolume);
  // Every later slider move goes straight to the test's beat volume.
  connect(volume_, &QSlider::valueChanged, this, [this](int value) { test_.SetBeatVolume(value); });
  auto* song =
      new QLabel(BeatTestSongLabel(source.artist, source.title, source.editor_title), this);
  song->setObjectName("Song");
  song->setGeometry(10, 60, 530, 30);

  struct Frame {
    TestSection section;
    const char* caption;
    const char* name;
    int x;
  };
  // The two frames differ only in section, captions, object names and x offset, and every child
  // geometry is computed from f.x.
  for (const Frame& f : {Frame{TestSection::kIntro, "Intro beat sync test", "Intro", 10},
                         Frame{TestSection::kBreak, "Break beat sync test", "Break", 283}}) {
    // Index gives 0 for kIntro and 1 otherwise, which is the section's slot in timers_, bars_ and
    // remaining_.
    const int i = Index(f.section);
    auto* frame = new QGroupBox(f.caption, this);
    frame->setGeometry(f.x, 110, 255, 110);
    frame->setFont(caption_font);
    // Buttons are children of the window rather than the group box, so their geometry is in window
    // coordinates; the Break Play button, for example, sits at x 293.
    const auto button = [&](const char* what, int x, QStyle::StandardPixmap icon, int icon_size) {
      auto* b = new QToolButton(this);
      b->setObjectName(QString(f.name) + ' ' + what);
      b->setGeometry(x, 140, 30, 30);
      b->setIcon(style()->standardIcon(icon));
      b->setIconSize(QSize(icon_size, icon_size));
      b->setToolTip(what);
      return b;
    };
    connect(button("Play", f.x + 10, QStyle::SP_MediaPlay, 14), &QToolButton::clicked, this,
            [this, f] { StartBeatTest(f.section); });
    connect(button("Stop", f.x + 50, QStyle::SP_MediaStop, 16), &QToolButton::clicked, this,
            [this, f] { StopBeatTest(f.section); });
    remaining_[i] = new QLabel(this);
    remaining_[i]->setObjectName(QString(f.name) + " Remaining");
    remaining_[i]->setGeometry(f.x + 155, 140, 80, 30);
    remaining_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bars_[i] = new QSlider(Qt::Horizontal, this);
    bars_[i]->setObjectName(QString(f.name) + " Progress");
    bars_[i]->setGeometry(f.x + 20, 190, 225, 30);
    // The bar is a display only and cannot be dragged; its range is set once, here, from the test
    // display's maximum.
    bars_[i]->setEnabled(false);
    bars_[i]->setRange(0, test_.Display(f.section).maximum());
    // The timers have no parent and are owned through unique_ptr. Passing this as the connect
    // context ties each timeout slot to the window's lifetime.
    timers_[i] = std::make_unique<QTimer>();
    timers_[i]->setInterval(kTickMs);
    connect(timers_[i].get(), &QTimer::timeout, this, [this, f] { BeatTestTick(f.section); });
  }
}

void BeatSyncWindow::Show() {
  for (TestSection s : {TestSection::kIntro, TestSection::kBreak}) {
    const int i = Index(s);
    // Only an idle timer is started, because start() on an active QTimer restarts its countdown; a
    // section whose test timer is off has its timer stopped.
    if (test_.TimerRunning(s) && !timers_[i]->isActive()) timers_[i]->start();
    if (!test_.TimerRunning(s)) timers_[i]->stop();
    bars_[i]->setValue(test_.Display(s).bar());
    remaining_[i]->setText(test_.Display(s).Remaining());
  }
}

void BeatSyncWindow::StartBeatTest(TestSection section) {
  test_.Start(section);
  Show();
}

void BeatSyncWindow::StopBeatTest(TestSection section) {
  test_.Stop(section);
  Show();
}

void BeatSyncWindow::BeatTestTick(TestSection section) {
  // The test is given the milliseconds since construction, not the 100 ms interval.
  test_.Tick(section, clock_.elapsed());
  Show();
}

void BeatSyncWindow::CloseBeatSyncTest() { close(); }

// Both sections stop before the final Show so that their timers and displays stop as well.
// Releasing the lock comes next, and accepting the event lets the window close and be deleted.
void BeatSyncWindow::closeEvent(QCloseEvent* event) {
  test_.Stop(TestSection::kIntro);
  test_.Stop(TestSection::kBreak);
  Show();
  lock_.Release();
  event->accept();
}

}  // namespace tw::editor
