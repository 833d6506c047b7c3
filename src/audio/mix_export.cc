#include "audio/mix_export.h"

#include <vector>

#include <QFile>
#include <QFileInfo>

#include "audio/audio_system.h"
#include "audio/mix_scheduler.h"
#include "data/whole_file.h"

namespace tw {

QString SongListPath(const QString& mix_path) { return mix_path.left(mix_path.size() - 3) + "txt"; }

QString SongListText(const Playlist& playlist) {
  QString text;
  for (const PlaylistEntry& e : playlist.entries) {
    const QString track = QString::number(e.track).rightJustified(3, '0', true);
    text += track + ". " + e.artist.toUpper() + " - " + e.title.toUpper() + "\r\n";
  }
  return text;
}

bool WriteSongList(const Playlist& playlist, const QString& path, QString* error) {
  return WriteWholeFile(path, SongListText(playlist).toUtf8(), error);
}

MixExport::MixExport(AudioSystem& audio, MixScheduler& scheduler, const Playlist& playlist)
    : audio_(audio), scheduler_(scheduler), playlist_(playlist) {}

MixExport::~MixExport() {
  cancel_.store(true);
  if (pump_.joinable()) pump_.join();
}

QString MixExport::SongAt(const QString& path) const {
  const QString target = QFileInfo(path).canonicalFilePath();
  if (target.isEmpty()) return {};  // no file there yet
  for (const PlaylistEntry& entry : playlist_.entries) {
    if (QFileInfo(scheduler_.SongPath(entry)).canonicalFilePath() == target) return target;
  }
  return {};
}

bool MixExport::Prepare(const QString& path, engine::EncoderFormat format, Dialogs& dialogs,
                        QString* error) {
  // The mix reads its songs while it is written: writing over one would destroy the song and
  // the mix with it.
  if (!SongAt(path).isEmpty()) {
    if (error) *error = "The mix cannot be written to " + path + ": it is a song of the playlist.";
    return false;
  }
  // The song list too waits beside its name, so that a failed export leaves the older mix and
  // the list that goes with it; a full disk shows here, before any mixing.
  if (!WriteSongList(playlist_, PartialPath(SongListPath(path)), error)) return false;
  scheduler_.ReleaseSlots();
  const engine::Channel mixer = audio_.ReplaceMainMixer(engine::MixerKind::kDecoding);
  scheduler_.SetMixer(mixer);
  // The mix takes the file's name only once it is whole: a failed or killed export leaves any
  // older file of that name as it was.
  path_ = path;
  std::string message;
  if (!audio_.engine().StartEncoder(mixer, format,
                                    QFile::encodeName(PartialPath(path)).toStdString(), &message)) {
    if (error) *error = QString::fromStdString(message);
    QFile::remove(PartialPath(SongListPath(path)));
    scheduler_.SetMixer(audio_.ReplaceMainMixer(engine::MixerKind::kPlaying));
    return false;
  }
  audio_.engine().SetPosition(mixer, engine::Frames(0));
  scheduler_.SetInlinePreparation(true);
  prepared_ = true;
  if (!scheduler_.CueSong(0, true, dialogs)) {
    // The scheduler has shown why; nothing was mixed, so there is no file to keep.
    scheduler_.TakePlayingError();
    discard_ = true;
    if (error) error->clear();
    return false;
  }
  return true;
}

void MixExport::Start() {
  cancel_.store(false);
  overran_.store(false);
  running_.store(true);
  pump_ = std::thread([this] { DataPump(); });
}

void MixExport::DataPump() {
  // Larger blocks than the output's cost nothing in accuracy (syncs split blocks at their
  // frame) and save per-block overhead.
  constexpr int64_t kBlock = 4096;
  std::vector<float> block(2 * kBlock);
  // The last guard against a mix that never ends (a fault nothing else caught): no render goes
  // on a minute past the longest its songs can play.
  constexpr int64_t kOverrunMargin = 60 * engine::kMixRate;
  engine::Engine& engine = audio_.engine();
  const engine::Channel mixer = scheduler_.mixer();
  while (!cancel_.load()) {
    if (rendered_.load() > scheduler_.LongestMixFrames() + kOverrunMargin) {
      overran_.store(true);
      break;
    }
    const int64_t played = engine.RenderDecoding(mixer, block.data(), kBlock);
    if (played <= 0) break;
    rendered_.fetch_add(played);
  }
  running_.store(false);
}

QString MixExport::Failure() const {
  if (!overran_.load()) return QString();
  const double minutes = static_cast<double>(rendered_.load()) / engine::kMixRate / 60;
  return QString(
             "The mix went on past the longest its songs can play and was stopped after "
             "%1 minutes.")
      .arg(minutes, 0, 'f', 1);
}

float MixExport::Progress() const {
  const int count = static_cast<int>(playlist_.entries.size());
  if (count == 0) return 0;
  return static_cast<float>(scheduler_.CurrentTrack()) / static_cast<float>(count) * 100.0f;
}

bool MixExport::Finish(float volume, bool dynamics, QString* error) {
  if (pump_.joinable()) pump_.join();
  running_.store(false);
  if (!prepared_) return true;
  prepared_ = false;
  engine::Engine& engine = audio_.engine();
  std::string message;
  bool ok = engine.StopEncoder(scheduler_.mixer(), &message);
  if (!ok && error) *error = QString::fromStdString(message);
  // A mix that stopped at a song it could not play, or ran away, is no mix: only a whole one
  // or a cancelled one (the mix up to there) takes the file's name.
  const bool failed = overran_.load() || scheduler_.HasPlayingError();
  if (!KeepFile(ok && !discard_ && !failed, error)) ok = false;
  scheduler_.ReleaseSlots();
  scheduler_.SetInlinePreparation(false);
  const engine::Channel mixer = audio_.ReplaceMainMixer(engine::MixerKind::kPlaying);
  scheduler_.SetMixer(mixer);
  audio_.SetMainVolume(volume);
  audio_.SetDynamicAmplification(dynamics);
  engine.SetPosition(mixer, engine::Frames(0));
  return ok;
}

bool MixExport::KeepFile(bool whole, QString* error) {
  bool kept = true;
  for (const QString& path : {path_, SongListPath(path_)}) {
    if (whole && kept) kept = KeepPartialFile(path, error);
    QFile::remove(PartialPath(path));
  }
  return kept;
}

}  // namespace tw
