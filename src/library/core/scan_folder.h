#ifndef TUNEWRIGHT_LIBRARY_CORE_SCAN_FOLDER_H_
#define TUNEWRIGHT_LIBRARY_CORE_SCAN_FOLDER_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QSet>
#include <QString>

namespace tw {
class Database;
}  // namespace tw

namespace tw::library {

// One file the scan stored in the catalogue, as the music library lists it.
struct ScannedFile {
  QString added;   // "Yes" when the file is already a song, else "No"
  QString tempo;   // DetectTempo's text
  QString file;    // the name without folder
  QString folder;  // absolute, ending with "/"
};

// What the scan has done since the last look.
struct ScanReport {
  std::vector<ScannedFile> rows;  // stored since the last TakeReport, in catalogue order
  QString status;                 // "FOLDER: ...\n\nFILE: ..."; empty until the first file
  int64_t catalogued = 0;         // rows stored by the whole scan so far
  bool finished = false;          // the scan has ended (done or cancelled)
};

// The progress window's text for the file in hand.
QString ScanStatusText(const QString& folder, const QString& file);

// Catalogues the audio files below a folder into `files`: the folder's own files in name order,
// then its subfolders depth-first. A file is catalogued when its extension is a song format,
// it is not yet catalogued under its name and folder, and it decodes as 44100 Hz stereo;
// everything else is passed over silently. Symbolic links are followed, but no folder is
// entered twice (by its canonical path), so a link loop ends.
//
// Threads: the constructor starts one worker that walks the tree and is the only writer, in
// catalogue order, and a small pool that opens the files and measures their tempos ahead of
// it. Cancel, Running, TakeReport and NextReport may be called from any thread; Wait and the
// destructor from the thread that made the job. The two databases are used from the worker
// while it runs (they are serialized connections); the caller must keep them open.
class ScanFolder {
 public:
  // `folder` is absolute; `music_folder` (ending with "/") is removed from it to find the
  // songs already in `songs`. `tempo_threads` 0 takes one per core.
  ScanFolder(Database& file_catalogue, Database& songs, QString music_folder, QString folder,
             int tempo_threads = 0);
  ~ScanFolder();  // cancels and waits
  ScanFolder(const ScanFolder&) = delete;
  ScanFolder& operator=(const ScanFolder&) = delete;

  // Stops before the next entry; the rows stored so far stay. The file in hand may still be
  // stored. Returns at once.
  void Cancel();
  bool Running() const { return !finished_.load(std::memory_order_acquire); }
  // Returns when the worker has ended.
  void Wait();
  // The rows stored since the last call, and the current progress.
  ScanReport TakeReport();
  // As TakeReport, but first waits until there is something new: a row, a new status, or
  // the end.
  ScanReport NextReport();

 private:
  struct Job;
  void Run();
  void Walk(const QString& folder);
  void Enqueue(const QString& folder, const QString& file);
  // Stores the oldest job once its file has been examined.
  void StoreOldest();
  void TempoWorker();
  void SetStatus(const QString& status);
  ScanReport TakeLocked();

  Database& file_catalogue_;
  Database& songs_;
  const QString music_folder_;
  const QString folder_;
  const int tempo_threads_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};

  // The worker's own: the canonical paths of the folders entered.
  QSet<QString> visited_;

  // The files between the walk and the writer, oldest first; the pool takes them in order.
  std::mutex jobs_mutex_;
  std::condition_variable job_added_;
  std::condition_variable job_done_;
  std::deque<std::shared_ptr<Job>> jobs_;
  size_t next_to_examine_ = 0;  // index into jobs_ of the first job no tempo thread took
  bool no_more_jobs_ = false;

  mutable std::mutex report_mutex_;
  std::condition_variable report_changed_;
  ScanReport report_;
  bool status_changed_ = false;

  std::thread worker_;
  bool joined_ = false;
};

}  // namespace tw::library

#endif  // TUNEWRIGHT_LIBRARY_CORE_SCAN_FOLDER_H_
