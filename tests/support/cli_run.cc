#include "support/cli_run.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace tw::testing {

CliRun RunCli(const QStringList& args, int timeout_ms) {
  QProcess cli;
  cli.start(QStringLiteral(TW_BIN_DIR "/tunewright-cli"), args);
  EXPECT_TRUE(cli.waitForFinished(timeout_ms));
  return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
          QString::fromLocal8Bit(cli.readAllStandardError())};
}

}  // namespace tw::testing
