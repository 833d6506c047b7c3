/*
 * Lowers the soft RLIMIT_FSIZE and ignores SIGXFSZ, so an oversized write fails instead of killing
 * the process; the destructor puts back both saved values.
 */
#include "support/file_size_limit.h"

#include <csignal>

#include <gtest/gtest.h>

namespace tw::testing {

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &previous_), 0);
  rlimit limit = previous_;
  // Only the soft limit changes; the hard limit keeps its saved value.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  std::signal(SIGXFSZ, previous_handler_);
}

void FileSizeLimit::ApplyInChild(uint64_t bytes) {
  // Only async-signal-safe calls here.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace tw::testing
