/*
 * Runs AnalyzeSong on a thread started by the constructor, storing the result under the mutex
 * before clearing running_ with release order. A Result read after Running() turns false therefore
 * sees it. Destruction cancels, then joins.
 */
#include "analysis/analysis_job.h"

#include <utility>

namespace tw::analysis {

AnalysisJob::AnalysisJob(std::string path) : path_(std::move(path)) {
  thread_ = std::thread([this] {
    SongAnalysis result = AnalyzeSong(path_, &cancel_);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      result_ = std::move(result);
    }
    running_.store(false, std::memory_order_release);
  });
}

AnalysisJob::~AnalysisJob() {
  Cancel();
  Wait();
}

SongAnalysis AnalysisJob::Result() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

void AnalysisJob::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace tw::analysis
