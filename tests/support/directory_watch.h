#ifndef TUNEWRIGHT_TESTS_SUPPORT_DIRECTORY_WATCH_H_
#define TUNEWRIGHT_TESTS_SUPPORT_DIRECTORY_WATCH_H_

#include <cstdint>
#include <functional>

#include <QString>

namespace tw::testing {

// Reports what happens to the files of one folder (Linux inotify), so that a test can act at a
// chosen moment of another process's writing (kill it, say) without polling a clock.
class DirectoryWatch {
 public:
  explicit DirectoryWatch(const QString& folder);
  ~DirectoryWatch();
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // Blocks until a file whose name passes `match` has had one of the events in `mask` (IN_CREATE,
  // IN_MODIFY, IN_MOVED_TO, ...) `count` times; false when that took longer than `timeout_ms`.
  bool WaitFor(uint32_t mask, const std::function<bool(const QString&)>& match, int count = 1,
               int timeout_ms = 120000);

 private:
  int fd_ = -1;
};

}  // namespace tw::testing

#endif  // TUNEWRIGHT_TESTS_SUPPORT_DIRECTORY_WATCH_H_
