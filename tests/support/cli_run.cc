#include "support/cli_run.h"

#include <sys/resource.h>

#include <QProcess>

#include <gtest/gtest.h>

#include "support/file_size_limit.h"

namespace tw::testing {

namespace {

CliRun Ended(QProcess& cli, bool timed_out) {
  return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
          QString::fromLocal8Bit(cli.readAllStandardError()),
          cli.exitStatus() == QProcess::CrashExit, timed_out};
}

}  // namespace

CliRun RunCli(const QStringList& args, int timeout_ms, std::optional<uint64_t> file_size_limit) {
  QProcess cli;
  if (file_size_limit) {
    const uint64_t limit = *file_size_limit;
    cli.setChildProcessModifier([limit] { FileSizeLimit::ApplyInChild(limit); });
  }
  cli.start(QStringLiteral(TW_BIN_DIR "/tunewright-cli"), args);
  EXPECT_TRUE(cli.waitForFinished(timeout_ms));
  return Ended(cli, false);
}

CliRun RunCliBounded(const QStringList& args, const CliLimits& limits) {
  QProcess cli;
  const rlimit file_size{static_cast<rlim_t>(limits.max_file_bytes),
                         static_cast<rlim_t>(limits.max_file_bytes)};
  // Unlike FileSizeLimit, the kernel's SIGXFSZ stays in force: a run that writes without end
  // is ended, not left to fail its writes until its time is up. Between fork and exec only
  // async-signal-safe calls are allowed.
  cli.setChildProcessModifier([file_size] { setrlimit(RLIMIT_FSIZE, &file_size); });
  cli.start(QStringLiteral(TW_BIN_DIR "/tunewright-cli"), args);
  const bool finished = cli.waitForFinished(limits.timeout_ms);
  if (!finished) {
    cli.kill();
    cli.waitForFinished(-1);
  }
  return Ended(cli, !finished);
}

}  // namespace tw::testing
