#ifndef TUNEWRIGHT_ANALYSIS_ANALYSIS_JOB_H_
#define TUNEWRIGHT_ANALYSIS_ANALYSIS_JOB_H_

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "analysis/song_analysis.h"

namespace tw::analysis {

// Analyses one song on a worker thread.
//
// Threads: construct, Running, Result, Cancel and Wait from one owner thread (the main
// thread); the worker touches only the result (under its mutex). Destruction cancels and
// waits.
class AnalysisJob {
 public:
  // Starts at once.
  explicit AnalysisJob(std::string path);
  ~AnalysisJob();
  AnalysisJob(const AnalysisJob&) = delete;
  AnalysisJob& operator=(const AnalysisJob&) = delete;

  bool Running() const { return running_.load(std::memory_order_acquire); }
  // The analysis once Running() is false; before that an empty one.
  SongAnalysis Result() const;
  // Returns at once; the worker stops at its next stage (a few hundred milliseconds at most).
  void Cancel() { cancel_.store(true, std::memory_order_relaxed); }
  // Blocks until the worker has ended.
  void Wait();

 private:
  const std::string path_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> running_{true};
  mutable std::mutex mutex_;
  SongAnalysis result_;
  std::thread thread_;
};

}  // namespace tw::analysis

#endif  // TUNEWRIGHT_ANALYSIS_ANALYSIS_JOB_H_
