/*
 * Watches one folder through a non-blocking inotify descriptor that the constructor opens and the
 * destructor closes. WaitFor polls that descriptor, walks the events of each read, and counts
 * those matching both a mask and a name test until a count or a deadline is reached.
 */
#include "support/directory_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>

#include <QFile>

#include <gtest/gtest.h>

namespace tw::testing {

DirectoryWatch::DirectoryWatch(const QString& folder) {
  fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  EXPECT_GE(fd_, 0);
  // Events of kinds outside this set never arrive, whatever mask WaitFor is given.
  const uint32_t all = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE;
  EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(folder).constData(), all), 0);
}

DirectoryWatch::~DirectoryWatch() {
  if (fd_ >= 0) close(fd_);
}

bool DirectoryWatch::WaitFor(uint32_t mask, const std::function<bool(const QString&)>& match,
                             int count, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Each event is a header followed by a name of len bytes, so the buffer is aligned for the
  // header and walked by offset.
  alignas(inotify_event) char buffer[64 * 1024];
  int seen = 0;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    // Blocks until the other process does something; the deadline only guards a hang.
    pollfd p{fd_, POLLIN, 0};
    // A timeout or a failed poll loops back, and the deadline check decides.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // Events without a name concern the folder itself and are skipped.
      if (!(event->mask & mask) || event->len == 0) continue;
      // Events are counted, not files: with count 3 and IN_MODIFY, three modifications of the same
      // file are enough.
      if (match(QFile::decodeName(event->name)) && ++seen >= count) return true;
    }
  }
}

}  // namespace tw::testing
