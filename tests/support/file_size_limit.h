#ifndef TUNEWRIGHT_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_
#define TUNEWRIGHT_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_

#include <sys/resource.h>

#include <cstdint>

namespace tw::testing {

// A full disk without root: while it lives, no file of this process grows past `bytes` (a
// write beyond fails as on a full disk, with EFBIG instead of ENOSPC, and SIGXFSZ is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // The same for a child process, between its fork and its exec (QProcess's child process
  // modifier): the limit and the ignored signal pass on to the program it runs.
  static void ApplyInChild(uint64_t bytes);

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

}  // namespace tw::testing

#endif  // TUNEWRIGHT_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_
