#ifndef TUNEWRIGHT_TESTS_SUPPORT_CLI_RUN_H_
#define TUNEWRIGHT_TESTS_SUPPORT_CLI_RUN_H_

#include <QString>
#include <QStringList>

namespace tw::testing {

// What one run of the built tunewright-cli printed, and how it ended.
struct CliRun {
  int exit_code = -1;
  QString out;
  QString err;
};

// Runs build/bin/tunewright-cli with `args` and waits for it (a failed wait fails the test).
CliRun RunCli(const QStringList& args, int timeout_ms = 600000);

}  // namespace tw::testing

#endif  // TUNEWRIGHT_TESTS_SUPPORT_CLI_RUN_H_
