#include "support/cli_run.h"

#include <QProcess>

#include <gtest/gtest.h>

#include "support/file_size_limit.h"

namespace tw::testing {

CliRun RunCli(const QStringList& args, int timeout_ms, std::optional<uint64_t> file_size_limit) {
  QProcess cli;
  if (file_size_limit) {
    const uint64_t limit = *file_size_limit;
    cli.setChildProcessModifier([limit] { FileSizeLimit::ApplyInChild(limit); });
  }
  cli.start(QStringLiteral(TW_BIN_DIR "/tunewright-cli"), args);
  EXPECT_TRUE(cli.waitForFinished(timeout_ms));
  return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
          QString::fromLocal8Bit(cli.readAllStandardError())};
}

}  // namespace tw::testing
