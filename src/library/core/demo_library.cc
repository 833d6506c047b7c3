/*
 * Fills the data folder with a playable demo library. Songs missing on disk are rendered and
 * encoded into the music folder and given a generated PNG sleeve, with two threads sharing the
 * list. Then each song not yet in the song database gets a record with its markers and a row in
 * the file catalogue, and the preferences are pointed at the two folders. Files and rows already
 * present are skipped, so a later run only completes what an earlier one left.
 */
#include "library/core/demo_library.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "data/data_paths.h"
#include "data/databases.h"
#include "data/ini_file.h"
#include "data/preferences.h"
#include "data/song_statements.h"
#include "data/sql_text.h"
#include "data/whole_file.h"
#include "engine/audio_file_writer.h"
#include "library/core/demo_song.h"
#include "library/core/ogg_writer.h"

namespace tw {
namespace {

// The switch covers every DemoFormat; the return after it is reached only for a value outside the
// enum.
QString Extension(demo::DemoFormat format) {
  switch (format) {
    case demo::DemoFormat::kMp3:
      return "mp3";
    case demo::DemoFormat::kOgg:
      return "ogg";
    case demo::DemoFormat::kWav:
      return "wav";
  }
  return "wav";
}

QString FileStem(const demo::DemoSong& song) {
  // A slash in an artist or title would otherwise act as a folder separator in the path.
  QString stem = song.artist + " - " + song.title;
  stem.replace('/', '-');
  return stem;
}

// The file appears under its name only when complete: a run cut short leaves no song that a
// later run would take as made.
bool WriteAudio(const demo::DemoSong& song, const QString& path, QString* error) {
  // The audio is interleaved stereo, so the frame count is half the sample count.
  const std::vector<float> audio = demo::RenderDemoSong(song);
  const int64_t frames = static_cast<int64_t>(audio.size() / 2);
  std::string message;
  const QString partial = PartialPath(path);
  const std::string file = QFile::encodeName(partial).toStdString();
  bool written = false;
  if (song.format == demo::DemoFormat::kOgg) {
    written = demo::WriteOggVorbis(file, audio.data(), frames, &message);
  } else {
    auto writer = song.format == demo::DemoFormat::kMp3 ? engine::OpenMp3Writer(file, &message)
                                                        : engine::OpenWavWriter(file, &message);
    written = writer && writer->Write(audio.data(), frames) && writer->Finish();
    if (writer && !written) message = writer->error();
  }
  // On success KeepPartialFile gives the file its final name; if that step fails, *error is left
  // to it and the partial file is removed.
  if (written && KeepPartialFile(path, error)) return true;
  QFile::remove(partial);
  if (!written) *error = QString::fromStdString(message);
  return false;
}

// A sleeve: a two-colour gradient with rings and bars drawn from the song's seed.
bool WriteSleeve(const demo::DemoSong& song, const QString& path) {
  QImage image(300, 300, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Example: seed 1000 gives hue 37000 % 360 = 280, and the gradient runs from there to hue 350.
  const int hue = static_cast<int>((song.seed * 37) % 360);
  QLinearGradient gradient(0, 0, 300, 300);
  gradient.setColorAt(0, QColor::fromHsv(hue, 160, 230));
  gradient.setColorAt(1, QColor::fromHsv((hue + 70) % 360, 200, 70));
  p.fillRect(image.rect(), gradient);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 6; ++i) {
    p.setBrush(QColor::fromHsv((hue + 30 * i) % 360, 120, 255, 60));
    // Radii run from 40 to 129 pixels, each ring taken from the seed shifted by its index.
    const int r = 40 + static_cast<int>((song.seed >> i) % 90);
    p.drawEllipse(QPoint(150 + (i - 3) * 25, 150 + ((i * 53) % 60) - 30), r, r);
  }
  p.setBrush(QColor(255, 255, 255, 200));
  // Between 5 and 11 bars: 118 BPM gives 118 % 7 + 5 = 11 bars, each 220 / 11 - 6 = 14 pixels
  // wide.
  const int bars = static_cast<int>(song.bpm) % 7 + 5;
  for (int i = 0; i < bars; ++i) {
    const int h = 20 + static_cast<int>((song.seed * (i + 3)) % 80);
    p.drawRect(40 + i * 220 / bars, 260 - h, 220 / bars - 6, h);
  }
  p.end();
  QByteArray png;
  QBuffer buffer(&png);
  return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") &&
         WriteWholeFile(path, png);
}

}  // namespace

int CreateDemoLibrary(const DataPaths& paths, Databases& databases, QString* error,
                      const std::function<void(const QString&)>& progress) {
  return CreateDemoLibrary(paths, databases, demo::DemoSongs(), error, progress);
}

int CreateDemoLibrary(const DataPaths& paths, Databases& databases,
                      const std::vector<demo::DemoSong>& songs, QString* error,
                      const std::function<void(const QString&)>& progress) {
  const QString music = paths.Resolve("music/");
  const QString sleeves = paths.Resolve("sleeves/");
  if (!QDir().mkpath(music) || !QDir().mkpath(sleeves)) {
    *error = "Cannot create the folders " + music + " and " + sleeves;
    return -1;
  }

  // Songs are made two at a time: rendering and encoding keep a core busy each.
  std::atomic<size_t> next{0};
  std::mutex failure_mutex;
  QString failure;
  auto work = [&] {
    // Each thread takes the next unclaimed index from the shared counter, so every song is made by
    // exactly one thread; a thread stops once the counter passes the last song.
    for (size_t i = next++; i < songs.size(); i = next++) {
      const demo::DemoSong& song = songs[i];
      const QString audio = music + FileStem(song) + "." + Extension(song.format);
      const QString sleeve = sleeves + FileStem(song) + ".png";
      QString message;
      if (!QFileInfo::exists(audio) && !WriteAudio(song, audio, &message)) {
        const std::lock_guard lock(failure_mutex);
        // Both threads may fail, so the message is written under the lock; only the last failure's
        // message is kept.
        failure = message;
      }
      if (!QFileInfo::exists(sleeve)) WriteSleeve(song, sleeve);
    }
  };
  std::thread helper(work);
  // The calling thread works alongside the helper, and join waits for both before any database
  // work begins.
  work();
  helper.join();
  if (!failure.isEmpty()) {
    *error = failure;
    return -1;
  }

  int added = 0;
  for (size_t i = 0; i < songs.size(); ++i) {
    const demo::DemoSong& song = songs[i];
    const QString file = FileStem(song) + "." + Extension(song.format);
    // Progress is reported for every song, including those already in the database.
    if (progress) progress(file);
    // A song already recorded under this file name is skipped and not counted in the returned
    // total.
    if (!databases.song_database
             .LookupText("SELECT id FROM music WHERE filename='" + EscapeQuotes(file) + "' LIMIT 1")
             .isEmpty()) {
      continue;
    }
    const SongRecord record = demo::DemoRecord(song, file, FileStem(song) + ".png");
    QString reason;
    if (!databases.song_database.Execute(SongInsertStatement(record), &reason)) {
      // A database that takes no song (read-only, full, damaged) would otherwise end as a
      // demo of no songs that reports success.
      *error = "Cannot add " + file + " to the song database: " + reason;
      return -1;
    }
    ++added;
    const QString folder = QDir::toNativeSeparators(music);
    if (databases.file_catalogue
            .LookupText("SELECT id FROM files WHERE file='" + EscapeQuotes(file) +
                        "' AND folder='" + EscapeQuotes(folder) + "' LIMIT 1")
            .isEmpty()) {
      // The catalogue row is added once per file and folder; the BPM gets two decimals padded to
      // six characters, so 95.5 would be written as 095.50.
      databases.file_catalogue.Execute(
          "INSERT INTO files (added, file, folder, bpm) VALUES ('Yes', '" + EscapeQuotes(file) +
          "', '" + EscapeQuotes(folder) + "', '" +
          QString::number(song.bpm, 'f', 2).rightJustified(6, '0') + "')");
    }
  }

  // Songs already added stay in the databases even when the preferences cannot be written and -1
  // is returned.
  std::optional<PreferencesWriter> writer = OpenPreferencesFile(paths, error);
  if (writer) {
    writer->SelectGroup("Directories Windows");
    writer->WriteText("Path_audiofiles", QDir::toNativeSeparators(music));
    writer->WriteText("Path_sleevesfiles", QDir::toNativeSeparators(sleeves));
    // Twelve songs spread over 12 BPM make short random playlists at the default distance of
    // 2 BPM; a fresh library gets a distance that lets a random mix run through all of them.
    IniFile current;
    bool found = false;
    // A distance already in the preferences file is kept; only a file without the key gets 6.0.
    if (current.Load(paths.PreferencesFile())) {
      current.Value("Speed", "Maximum_BPM_distance", {}, &found);
    }
    if (!found) {
      writer->SelectGroup("Speed");
      writer->WriteText("Maximum_BPM_distance", "6.0");
    }
  }
  // Without its folders in the preferences the program would not find the demo's music.
  if (!writer || !writer->Close(error)) return -1;
  return added;
}

}  // namespace tw
