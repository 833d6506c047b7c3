/*
 * Drives playback and mix export for the player window, turning its button, slider and list events
 * into calls on the audio engine and the mix scheduler held in the shared AppContext. A 100 ms
 * playback timer polls the scheduler's view to move the position slider, switch to the fade slider
 * during a mix or fade, and redraw the spectrum meter. Export runs on its own 100 ms timer, which
 * copies progress into a modal progress window and calls FinishExport once the export stops
 * running. While an export exists, row cueing, menu commands and closing the main window are
 * refused or turned into a cancel.
 */
#include "app/player.h"

#include <functional>

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>

#include "app/core/app_context.h"
#include "app/core/country_flags.h"
#include "app/core/export_file_choice.h"
#include "app/core/startup.h"
#include "app/core/transport_rules.h"
#include "app/flag_images.h"
#include "app/main_window.h"
#include "audio/mix_export.h"
#include "playlist/load_playlist.h"
#include "playlist/playlist_files.h"
#include "playlist/playlist_rows.h"
#include "playlist/random_playlist_command.h"

namespace tw {
namespace {

void ShowPlayingError(Dialogs& dialogs, const QString& path) {
  dialogs.Message("Playing error", PlayingErrorText(path), DialogIcon::kError);
}

// The export's progress window outlives every close request: its close box and Escape only
// cancel the export, and the window goes when the export has finished, so the progress timer
// never writes into a window that is gone.
class ExportProgressWindow : public QDialog {
 public:
  // The flags give the dialog a title, a close box and a minimise box but no maximise box;
  // WA_DeleteOnClose makes the accepted close also delete the window.
  ExportProgressWindow(QWidget* parent, std::function<void()> cancel)
      : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowTitleHint),
        cancel_(std::move(cancel)) {
    setAttribute(Qt::WA_DeleteOnClose);
  }
  // The only way the window really closes: the flag lets the next closeEvent accept.
  void Dismiss() {
    dismissed_ = true;
    close();
  }
  // QDialog routes Escape and the Cancel button here; the export is cancelled and the window stays
  // open until FinishExport dismisses it.
  void reject() override { cancel_(); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (dismissed_) {
      event->accept();
      return;
    }
    // A close box click before Dismiss is refused and becomes a cancel request.
    event->ignore();
    cancel_();
  }

 private:
  std::function<void()> cancel_;
  bool dismissed_ = false;
};

}  // namespace

// Both timers tick every 100 ms but only run while playing or exporting; clock_ measures mix and
// fade durations.
Player::Player(AppContext& context, MainWindow& window)
    : context_(context),
      window_(window),
      random_(RandomSource::FromSystem()),
      song_length_(EngineSongLength()) {
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, [this] { PlaybackTick(); });
  export_timer_.setInterval(100);
  connect(&export_timer_, &QTimer::timeout, this, [this] {
    if (!export_) return;
    // Progress is rounded to a whole percent, e.g. 42.6 shows as 43%.
    const int percent = static_cast<int>(std::lround(export_->Progress()));
    if (export_bar_) export_bar_->setValue(percent);
    if (export_percent_) export_percent_->setText(QString::number(percent) + "%");
    if (!export_->Running()) FinishExport();
  });
  clock_.start();
  context_.mix_host.SetTarget(this);
  // Lets eventFilter intercept the main window's Close while an export runs.
  window_.installEventFilter(this);
}

bool Player::eventFilter(QObject* watched, QEvent* event) {
  // A close request during export only cancels it; ignoring and consuming the event keeps the
  // window open until FinishExport.
  if (watched == &window_ && event->type() == QEvent::Close && export_) {
    CancelExport();
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// A running export is cancelled and finished before the scheduler's slots are released, so nothing
// still uses them.
Player::~Player() {
  if (export_) {
    export_->Cancel();
    FinishExport();
  }
  context_.scheduler.ReleaseSlots();
  context_.mix_host.SetTarget(nullptr);
}

// Bundles references to the shared state for the playlist commands, passing this Player itself as
// one of the services.
PlaylistServices Player::Services() {
  return PlaylistServices{context_.paths,
                          context_.dialogs,
                          context_.databases.song_database,
                          context_.catalogue,
                          context_.preferences,
                          context_.playlist,
                          *this,
                          random_,
                          song_length_};
}

// Only kPlaying counts; a paused mixer reports false.
bool Player::MixerPlaying() const {
  return context_.audio.engine().State(context_.audio.main_mixer()) == engine::PlayState::kPlaying;
}

void Player::ShowPauseButton(bool pause) {
  window_.PlayButton()->setVisible(!pause);
  window_.PauseButton()->setVisible(pause);
}

void Player::Play() {
  if (context_.playlist.empty()) return;
  const MixView view = context_.scheduler.View();
  if (!view.valid) return;
  // A cue made while stopped opened both songs without a word: a song it could not open (the
  // next one too, which the mix needs at its first transition) stops Play here.
  QString path = context_.scheduler.SongPath(view.current.entry);
  // From here a non-empty path names a song that cannot be played and stops Play with an error.
  if (QFileInfo(path).isFile()) path = context_.scheduler.UnplayableSong();
  engine::Engine& engine = context_.audio.engine();
  const engine::Channel mixer = context_.audio.main_mixer();
  // Resuming from pause continues in place; a failure here also stops, so the transport is not
  // left paused on a broken mix.
  if (engine.State(mixer) == engine::PlayState::kPaused) {
    if (!path.isEmpty()) {
      Stop();
      ShowPlayingError(context_.dialogs, path);
      return;
    }
    engine.Play(mixer, false);
    ShowPauseButton(true);
  } else {
    if (!path.isEmpty()) {
      ShowPlayingError(context_.dialogs, path);
      return;
    }
    // Starting from stopped also starts the tick timer, shows the level meter and enables seeking.
    engine.Play(mixer, true);
    ShowPauseButton(true);
    DrawSpectrum();
    window_.LevelMeter()->show();
    timer_.start();
    window_.PositionSlider()->setEnabled(true);
  }
  // Resuming mid-transition restarts the transition clock from where it froze.
  if (context_.scheduler.mixing() || context_.scheduler.fading()) ToggleTransitionClock();
}

void Player::Pause() {
  if (MixerPlaying()) {
    context_.audio.engine().Pause(context_.audio.main_mixer());
    ShowPauseButton(false);
  }
  if (context_.scheduler.mixing() || context_.scheduler.fading()) ToggleTransitionClock();
}

// Pausing only sets the flag, so PlaybackTick stops advancing transition_elapsed_; resuming
// rebases the start, e.g. 4000 ms elapsed and clock now at 90000 gives start 86000, so the fade
// slider resumes at 4000.
void Player::ToggleTransitionClock() {
  if (!clock_paused_) {
    clock_paused_ = true;
  } else {
    clock_paused_ = false;
    transition_start_ = clock_.elapsed() - transition_elapsed_;
  }
}

// Resets every transition and playback indicator to the stopped look, without touching the
// selection.
void Player::StopMixer() {
  clock_paused_ = false;
  timer_.stop();
  context_.audio.engine().Stop(context_.audio.main_mixer());
  transition_shown_ = false;
  window_.PositionSlider()->show();
  window_.FadeSlider()->hide();
  window_.LevelMeter()->hide();
  ShowPauseButton(false);
}

// After stopping, the selected row is cued again so the slider and next play start from its
// beginning.
void Player::Stop() {
  if (context_.playlist.empty()) return;
  StopMixer();
  const int row = window_.SelectedRow();
  SetupPositionSlider();
  if (row >= 0) RowSelected(row);
}

void Player::StopTransport() { StopMixer(); }

void Player::Previous() {
  if (context_.playlist.empty()) return;
  const int row = window_.SelectedRow();
  // With no selection (-1) Previous does nothing, while Next selects row 0; cue=true makes the
  // row's song cued.
  if (row - 1 >= 0) window_.SelectRow(row - 1, true);
}

void Player::Next() {
  if (context_.playlist.empty()) return;
  const int row = window_.SelectedRow();
  if (row + 1 < context_.playlist.size()) window_.SelectRow(row + 1, true);
}

void Player::RowSelected(int row) {
  // Cueing would disturb the scheduler while it is exporting.
  if (export_) return;
  context_.scheduler.CueSong(row, false, context_.dialogs);
}

void Player::RowDoubleClicked() {
  if (MixerPlaying()) {
    Pause();
  } else {
    Play();
  }
}

// The flag makes Seek ignore the valueChanged these programmatic changes emit; a negative maximum
// is clamped to 0.
void Player::SetSlider(int maximum, int value) {
  setting_slider_ = true;
  window_.PositionSlider()->setRange(0, std::max(0, maximum));
  window_.PositionSlider()->setValue(value);
  setting_slider_ = false;
}

void Player::SetupPositionSlider() {
  const MixView view = context_.scheduler.View();
  if (!view.valid) {
    SetSlider(0, 0);
    UpdateTimeLabels();
    return;
  }
  const PlaylistEntry& a = view.current.entry;
  // The entry's track is numbered from 1, so track equal to the playlist size is the last song,
  // e.g. track 5 of 5, and the next song's intro prefix is then ignored.
  const bool last = a.track >= context_.playlist.size();
  SetSlider(PositionSliderMaximum(a, last ? 0.0f : view.next.introprefix, last), 0);
  UpdateTimeLabels();
}

// Sliders hold milliseconds; e.g. maximum 245000 and value 61500 give elapsed 1:01-style 61 s and
// remaining -184 s. During a transition only the remaining fade time is shown.
void Player::UpdateTimeLabels() {
  QSlider* slider = window_.PositionSlider();
  if (!context_.scheduler.mixing() && !context_.scheduler.fading()) {
    const int m = slider->maximum() / 1000;
    const int v = slider->value() / 1000;
    window_.ElapsedLabel()->setText(FormatDuration(v, false));
    window_.RemainingLabel()->setText("-" + FormatDuration(m - v, false));
  } else {
    QSlider* fade = window_.FadeSlider();
    window_.RemainingLabel()->setText(
        "-" + FormatDuration((fade->maximum() - fade->value()) / 1000, false));
  }
}

void Player::Seek(int value) {
  // Skips changes made by SetSlider and ticks where the scheduler's callback is busy.
  if (setting_slider_ || context_.scheduler.callback_busy()) return;
  const MixView view = context_.scheduler.View();
  if (!view.valid) return;
  const double t = SeekSeconds(view.current.entry, value, window_.PositionSlider()->maximum());
  engine::Engine& engine = context_.audio.engine();
  const engine::Channel stream = view.current.stream;
  // Negative seek times are clamped to the start of the stream.
  engine.SetPosition(
      stream, engine::ToFrames(engine::Seconds(std::max(0.0, t)), engine.SampleRate(stream)));
  UpdateTimeLabels();
}

void Player::PlaybackTick() {
  // The pending stop flag is consumed atomically; during an export it is cleared and left to
  // FinishExport.
  if (stop_pending_.exchange(false) && !export_) {
    Stop();
    const QString error = context_.scheduler.TakePlayingError();
    if (!error.isEmpty()) ShowPlayingError(context_.dialogs, error);
    return;
  }
  MixScheduler& scheduler = context_.scheduler;
  if (scheduler.callback_busy()) return;
  const MixView view = scheduler.View();
  if (view.mixing || view.fading) {
    // On the first tick of a mix or fade the position slider is swapped for the fade slider,
    // ranged to the transition length in milliseconds.
    if (!transition_shown_) {
      transition_shown_ = true;
      transition_start_ = clock_.elapsed();
      transition_elapsed_ = 0;
      const int d = TransitionSeconds(view.current.entry, view.next, !view.mixing);
      window_.PositionSlider()->hide();
      window_.FadeSlider()->setRange(0, d * 1000);
      window_.FadeSlider()->show();
      window_.ElapsedLabel()->setText(view.mixing ? "Mixing" : "Fading");
    }
    if (!clock_paused_) transition_elapsed_ = clock_.elapsed() - transition_start_;
    window_.FadeSlider()->setValue(static_cast<int>(transition_elapsed_));
  } else {
    // First tick after a transition ends: restore the position slider and show the song that is
    // now current.
    if (transition_shown_) {
      transition_shown_ = false;
      window_.PositionSlider()->show();
      window_.FadeSlider()->hide();
      SetupPositionSlider();
      ShowNowPlaying(view.current.entry);
    }
    if (view.valid) {
      engine::Engine& engine = context_.audio.engine();
      const engine::Channel stream = view.current.stream;
      const double seconds =
          engine::ToSeconds(engine.Position(stream), engine.SampleRate(stream)).value;
      const int value = SliderValueFor(view.current.entry, seconds);
      // Zero or negative slider values are not written, leaving the slider where it was.
      if (value > 0) SetSlider(window_.PositionSlider()->maximum(), value);
    }
  }
  UpdateTimeLabels();
  DrawSpectrum();
}

// The meter is split into 16 equal bars; e.g. a 160 px wide meter gives 10 px slots, each bar 8 px
// wide starting 3 px into its slot, drawn up from the bottom.
void Player::DrawSpectrum() {
  std::array<float, 1024> magnitudes{};
  if (!context_.audio.engine().Spectrum(context_.audio.main_mixer(), &magnitudes)) return;
  QLabel* meter = window_.LevelMeter();
  const int width = meter->width(), height = meter->height();
  QPixmap canvas(width, height);
  canvas.fill(window_.palette().color(QPalette::Window));
  QPainter painter(&canvas);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, QColor(26, 132, 184));
  gradient.setColorAt(1, Qt::white);
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  const int w = width / 16;
  const std::array<int, 16> bars = SpectrumBars(magnitudes, height);
  for (int x = 0; x < 16; ++x) {
    const int y = bars[static_cast<size_t>(x)];
    painter.drawRect(x * w + 3, height - y, w - 2, y);
  }
  painter.end();
  meter->setPixmap(canvas);
}

void Player::ShowNowPlaying(const PlaylistEntry& s) {
  const NowPlayingText text = NowPlayingLines(s);
  for (int i = 0; i < 3; ++i)
    window_.NowPlayingLine(i)->setText(text.lines[static_cast<size_t>(i)]);
  // A flag is shown only when the text rules allow it and the country maps to a flag image.
  const CountryFlag flag = text.flag_allowed ? FlagForCountry(s.country) : CountryFlag::kNone;
  if (flag != CountryFlag::kNone) {
    window_.FlagImage()->setPixmap(
        FlagImage(flag).scaled(30, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    window_.FlagImage()->show();
  } else {
    window_.FlagImage()->hide();
  }
  const QString sleeve = context_.preferences.Path_sleevesfiles + NativePath(s.sleeve);
  const QString suffix = QFileInfo(sleeve).suffix().toLower();
  QPixmap picture;
  // Only bmp, png and jpg sleeves are loaded; jpg needs the "JPEG" format name, the others use
  // their upper-case suffix. The image is scaled to 100 x 100 without keeping its aspect.
  const bool known = suffix == "bmp" || suffix == "png" || suffix == "jpg";
  if (!s.sleeve.isEmpty() && known && QFileInfo(sleeve).isFile() &&
      picture.load(sleeve, suffix == "jpg" ? "JPEG" : suffix.toUpper().toLatin1().constData())) {
    window_.SleeveImage()->setPixmap(picture.scaled(100, 100));
    window_.SleeveImage()->show();
  } else {
    window_.SleeveImage()->hide();
  }
  window_.LayOut();
  // Rows are numbered from 0, tracks from 1; cue=false only moves the selection.
  window_.SelectRow(static_cast<int>(s.track) - 1, false);
}

void Player::ReleaseSlots() {
  context_.scheduler.ReleaseSlots();
  ApplyMixPreferences(context_);
}

void Player::ShowRows(const std::vector<PlaylistRow>& rows) {
  QTreeWidget* list = window_.PlaylistList();
  // Blocks the list's signals so clearing and refilling fires no selection handlers.
  const QSignalBlocker quiet(list);
  list->clear();
  for (const PlaylistRow& r : rows) {
    auto* item = new QTreeWidgetItem({r.track, r.song, r.play_time, r.incremental_time,
                                      r.original_bpm, r.playback_bpm, r.pitch});
    list->addTopLevelItem(item);
  }
}

void Player::ShowFirstSong(const PlaylistEntry& entry) {
  ShowNowPlaying(entry);
  SetSlider(0, 0);
}

void Player::StopPlayback() {
  StopMixer();
  context_.audio.engine().SetPosition(context_.audio.main_mixer(), engine::Frames(0));
}

void Player::SelectAndCueRow(int row) {
  window_.SelectRow(row, false);
  RowSelected(row);
}

void Player::RestoreSession() {
  // With no saved IDs there is nothing to restore.
  if (context_.preferences.IDs.isEmpty()) return;
  PlaylistServices services = Services();
  LoadPlaylist(services, context_.preferences.IDs, true);
}

void Player::Command(MainCommand command) {
  // No menu command runs during an export; commands other than these four do nothing here.
  if (export_) return;
  PlaylistServices services = Services();
  switch (command) {
    case MainCommand::kLoadPlaylist:
      LoadPlaylistFile(services);
      break;
    case MainCommand::kSavePlaylist:
      SavePlaylistFile(services);
      break;
    case MainCommand::kRandomPlaylist:
      CreateRandomPlaylist(services);
      break;
    case MainCommand::kExportMix:
      ExportMix();
      break;
    default:
      break;
  }
}

void Player::ExportMix() {
  if (export_ || context_.playlist.empty()) return;
  const std::optional<QString> path = ChooseExportFile(context_.dialogs, context_.paths);
  if (!path) return;
  // A playing or paused mix is stopped before the export takes over the scheduler.
  if (MixerPlaying() ||
      context_.audio.engine().State(context_.audio.main_mixer()) == engine::PlayState::kPaused) {
    StopMixer();
  }
  window_.setEnabled(false);
  export_ = std::make_unique<MixExport>(context_.audio, context_.scheduler, context_.playlist);
  QString error;
  // On a failed Prepare, FinishExport tears the export down and re-enables the window before any
  // error message.
  if (!export_->Prepare(*path, engine::EncoderFormat::kMp3_320, context_.dialogs, &error)) {
    FinishExport();
    if (!error.isEmpty()) context_.dialogs.Message("Saving error", error, DialogIcon::kError);
    return;
  }

  auto* dialog = new ExportProgressWindow(&window_, [this] { CancelExport(); });
  dialog->setWindowTitle("Tunewright - Export mix to audiofile");
  dialog->setFixedSize(600, 160);
  auto* text = new QLabel(dialog);
  text->setGeometry(10, 20, 580, 40);
  text->setFont(QFont(context_.interface_font_family, 10));
  text->setText("Exporting mix to " + QFileInfo(*path).fileName() + " ...\nExporting playlist to " +
                QFileInfo(SongListPath(*path)).fileName() + " ...");
  export_bar_ = new QProgressBar(dialog);
  export_bar_->setRange(0, 100);
  export_bar_->setTextVisible(false);
  export_bar_->setGeometry(10, 70, 530, 20);
  export_percent_ = new QLabel("0%", dialog);
  export_percent_->setGeometry(550, 72, 50, 20);
  auto* cancel = new QPushButton("Cancel", dialog);
  cancel->setGeometry(490, 110, 100, 30);
  // Cancel goes through reject, which only cancels the export.
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);  // the window cancels
  // Centres the progress window over the main window.
  dialog->move(window_.geometry().center() - dialog->rect().center());
  dialog->show();
  export_window_ = dialog;
  export_->Start();
  export_timer_.start();
}

void Player::CancelExport() {
  if (export_) export_->Cancel();
}

// The timer stops first so no further tick reaches a finishing export.
void Player::FinishExport() {
  export_timer_.stop();
  if (!export_) return;
  QString error;
  // The export's final output uses the current volume slider and dynamics state; the dynamics-off
  // button being visible is read as dynamics on.
  const float volume = static_cast<float>(window_.VolumeSlider()->value()) / 100.0f;
  const bool dynamics = !window_.DynamicsOffButton()->isHidden();
  const bool written = export_->Finish(volume, dynamics, &error);
  // The failure text is read before the export object is destroyed.
  const QString failure = export_->Failure();
  export_.reset();
  // A song the export could not open stopped it early; nothing plays, so there is no transport
  // to stop, but the listener is told once playback is back.
  stop_pending_.store(false);
  const QString playing_error = context_.scheduler.TakePlayingError();
  // The progress window may already be gone, so the guarded pointer is checked before dismissing.
  if (export_window_) static_cast<ExportProgressWindow*>(export_window_.data())->Dismiss();
  window_.setEnabled(true);
  const int row = window_.SelectedRow();
  // The selected row is cued again so playback can start normally after the export.
  if (row >= 0) context_.scheduler.CueSong(row, false, context_.dialogs);
  if (!written) context_.dialogs.Message("Saving error", error, DialogIcon::kError);
  if (!playing_error.isEmpty()) ShowPlayingError(context_.dialogs, playing_error);
  if (!failure.isEmpty()) {
    context_.dialogs.Message("Playing error", failure, DialogIcon::kError);
  }
}

}  // namespace tw
