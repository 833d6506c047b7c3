#include "library/core/scan_folder.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileInfoList>
#include <QStringList>

#include "data/database.h"
#include "data/sql_text.h"
#include "engine/decoder.h"
#include "library/core/detect_tempo.h"
#include "library/core/song_file_checks.h"

namespace tw::library {
namespace {

// The already-catalogued check runs once per file of every scan, so a second scan of a large
// tree costs what this lookup costs. The schema's index on `file` alone still visits every
// folder's "01.mp3"; this one finds the row at once. Made when first needed: databases made
// before it gain it, and one that cannot be written scans without it, only slower.
constexpr char kCatalogueIndex[] =
    "CREATE INDEX IF NOT EXISTS index_files_folder_file ON files(folder, file)";

// Files examined ahead of the writer, per tempo thread: enough that no thread waits for the
// writer, few enough that a cancelled scan drops little work.
constexpr size_t kJobsAheadPerThread = 2;

QString WithSlash(const QString& folder) {
  return folder.endsWith('/') ? folder : folder + QLatin1Char('/');
}

}  // namespace

struct ScanFolder::Job {
  QString folder;
  QString file;
  // Written by the tempo thread that took the job, read by the writer once `done` is set
  // (both under jobs_mutex_).
  bool done = false;
  bool accepted = false;  // 44100 Hz stereo
  QString tempo;
};

QString ScanStatusText(const QString& folder, const QString& file) {
  return "FOLDER: " + folder + "\n\nFILE: " + file;
}

ScanFolder::ScanFolder(Database& file_catalogue, Database& songs, QString music_folder,
                       QString folder, int tempo_threads)
    : file_catalogue_(file_catalogue),
      songs_(songs),
      music_folder_(std::move(music_folder)),
      folder_(std::move(folder)),
      tempo_threads_(tempo_threads > 0
                         ? tempo_threads
                         : std::max(1, static_cast<int>(std::thread::hardware_concurrency()))) {
  worker_ = std::thread([this] { Run(); });
}

ScanFolder::~ScanFolder() {
  Cancel();
  Wait();
}

void ScanFolder::Cancel() {
  {
    // Under the lock, so no waiter misses the change between its test and its wait.
    const std::lock_guard<std::mutex> lock(jobs_mutex_);
    cancel_.store(true);
  }
  job_added_.notify_all();
  job_done_.notify_all();
}

void ScanFolder::Wait() {
  if (joined_) return;
  worker_.join();
  joined_ = true;
}

ScanReport ScanFolder::TakeLocked() {
  ScanReport out;
  out.rows = std::exchange(report_.rows, {});
  out.status = report_.status;
  out.catalogued = report_.catalogued;
  out.finished = report_.finished;
  status_changed_ = false;
  return out;
}

ScanReport ScanFolder::TakeReport() {
  const std::lock_guard<std::mutex> lock(report_mutex_);
  return TakeLocked();
}

ScanReport ScanFolder::NextReport() {
  std::unique_lock<std::mutex> lock(report_mutex_);
  report_changed_.wait(
      lock, [this] { return !report_.rows.empty() || status_changed_ || report_.finished; });
  return TakeLocked();
}

void ScanFolder::SetStatus(const QString& status) {
  {
    const std::lock_guard<std::mutex> lock(report_mutex_);
    if (report_.status == status) return;
    report_.status = status;
    status_changed_ = true;
  }
  report_changed_.notify_all();
}

void ScanFolder::Run() {
  file_catalogue_.Execute(kCatalogueIndex);
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(tempo_threads_));
  for (int i = 0; i < tempo_threads_; ++i) pool.emplace_back([this] { TempoWorker(); });

  Walk(folder_);
  {
    const std::lock_guard<std::mutex> lock(jobs_mutex_);
    no_more_jobs_ = true;
  }
  job_added_.notify_all();
  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(jobs_mutex_);
      if (jobs_.empty()) break;
    }
    StoreOldest();
  }
  for (std::thread& t : pool) t.join();

  {
    const std::lock_guard<std::mutex> lock(report_mutex_);
    report_.finished = true;
  }
  finished_.store(true, std::memory_order_release);
  report_changed_.notify_all();
}

void ScanFolder::Walk(const QString& path) {
  if (cancel_.load()) return;
  const QString folder = WithSlash(path);
  // A link back to a folder above, or two links to one folder, would otherwise walk the same
  // files for ever or twice. An unreadable or vanished folder has no canonical path.
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty() || visited_.contains(canonical)) return;
  visited_.insert(canonical);

  const QFileInfoList entries = QDir(folder).entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  QStringList subfolders;
  for (const QFileInfo& entry : entries) {
    if (cancel_.load()) return;
    const QString name = entry.fileName();
    if (entry.isDir()) {
      subfolders << name;
      continue;
    }
    // A FIFO or a device under an audio name would block the reader or never end.
    if (!HasSongFileExtension(name) || !entry.isFile()) continue;
    const QString found =
        file_catalogue_.LookupText("SELECT file FROM files WHERE file='" + EscapeQuotes(name) +
                                   "' AND folder='" + EscapeQuotes(folder) + "' LIMIT 1");
    if (!found.isEmpty()) continue;
    Enqueue(folder, name);
  }
  for (const QString& name : subfolders) Walk(folder + name);
}

void ScanFolder::Enqueue(const QString& folder, const QString& file) {
  const size_t limit = kJobsAheadPerThread * static_cast<size_t>(tempo_threads_);
  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(jobs_mutex_);
      if (cancel_.load()) return;
      if (jobs_.size() < limit) {
        auto job = std::make_shared<Job>();
        job->folder = folder;
        job->file = file;
        jobs_.push_back(std::move(job));
        break;
      }
    }
    StoreOldest();
  }
  job_added_.notify_one();
}

void ScanFolder::StoreOldest() {
  std::shared_ptr<Job> job;
  {
    const std::lock_guard<std::mutex> lock(jobs_mutex_);
    if (jobs_.empty()) return;
    job = jobs_.front();
  }
  SetStatus(ScanStatusText(job->folder, job->file));
  {
    std::unique_lock<std::mutex> lock(jobs_mutex_);
    job_done_.wait(lock, [&] { return job->done || cancel_.load(); });
    jobs_.pop_front();
    // The front job had been taken by a tempo thread exactly when the count is above zero.
    if (next_to_examine_ > 0) --next_to_examine_;
    // After a cancel nothing more is stored: the user has seen the scan end.
    if (cancel_.load() || !job->accepted) return;
  }

  const QString relative =
      EscapeQuotes(QString(job->folder).remove(music_folder_)) + EscapeQuotes(job->file);
  const QString song = songs_.LookupText("SELECT filename FROM music WHERE filename='" +
                                         QString(relative).replace('\\', '/') + "' OR filename='" +
                                         QString(relative).replace('/', '\\') + "' LIMIT 1");
  ScannedFile row{song.isEmpty() ? QStringLiteral("No") : QStringLiteral("Yes"), job->tempo,
                  job->file, job->folder};
  const bool stored = file_catalogue_.Execute(
      "INSERT INTO files (added, bpm, file, folder) VALUES ('" + row.added + "', '" + row.tempo +
      "', '" + EscapeQuotes(row.file) + "', '" + EscapeQuotes(row.folder) + "')");
  // A row that did not reach the catalogue is not shown: the list shows what it holds.
  if (!stored) return;
  {
    const std::lock_guard<std::mutex> lock(report_mutex_);
    report_.rows.push_back(std::move(row));
    ++report_.catalogued;
  }
  report_changed_.notify_all();
}

void ScanFolder::TempoWorker() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(jobs_mutex_);
      job_added_.wait(lock, [this] {
        return cancel_.load() || next_to_examine_ < jobs_.size() || no_more_jobs_;
      });
      if (cancel_.load()) return;
      if (next_to_examine_ >= jobs_.size()) return;  // no more jobs will come
      job = jobs_[next_to_examine_++];
    }
    bool accepted = false;
    QString tempo;
    const QString path = job->folder + job->file;
    try {
      const std::unique_ptr<engine::Decoder> decoder =
          engine::OpenDecoder(QFile::encodeName(path).toStdString());
      if (decoder && decoder->Format().sample_rate == kSongSampleRate &&
          decoder->Format().channels == kSongChannels) {
        tempo = DetectTempoOfDecoder(*decoder, path);
        accepted = true;
      }
    } catch (const std::exception&) {
      // A file too large to hold (bad_alloc) is passed over like any unreadable one.
    }
    {
      const std::lock_guard<std::mutex> lock(jobs_mutex_);
      job->accepted = accepted;
      job->tempo = tempo;
      job->done = true;
    }
    job_done_.notify_all();
  }
}

}  // namespace tw::library
