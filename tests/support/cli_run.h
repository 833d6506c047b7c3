#ifndef TUNEWRIGHT_TESTS_SUPPORT_CLI_RUN_H_
#define TUNEWRIGHT_TESTS_SUPPORT_CLI_RUN_H_

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

namespace tw::testing {

// What one run of the built tunewright-cli printed, and how it ended.
struct CliRun {
  int exit_code = -1;
  QString out;
  QString err;
  bool crashed = false;    // ended by a signal: a crash, or a limit of CliLimits
  bool timed_out = false;  // killed when its time was up
};

// Runs build/bin/tunewright-cli with `args` and waits for it (a failed wait fails the test).
// With `file_size_limit`, no file the run writes grows past that many bytes (a full disk).
CliRun RunCli(const QStringList& args, int timeout_ms = 600000,
              std::optional<uint64_t> file_size_limit = std::nullopt);

// For a run that may never end or may write without end: killed after `timeout_ms`, and no
// file it writes can grow beyond `max_file_bytes` (the kernel ends it with SIGXFSZ).
struct CliLimits {
  int timeout_ms = 120000;
  qint64 max_file_bytes = 256 << 20;
};
CliRun RunCliBounded(const QStringList& args, const CliLimits& limits);

}  // namespace tw::testing

#endif  // TUNEWRIGHT_TESTS_SUPPORT_CLI_RUN_H_
