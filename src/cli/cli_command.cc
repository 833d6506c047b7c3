/*
 * Helpers shared by the commands: declaring --root and --seed, turning --root into the root
 * folder, and reporting a usage error with the command's usage line.
 */
#include "cli/cli_command.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDir>

#include "app/core/startup.h"

namespace tw::cli {

void AddRootOption(QCommandLineParser& parser) {
  parser.addOption({"root", "The folder that plays the working directory's role.", "DIR"});
}

QString RootFolder(const QCommandLineParser& parser) {
  if (parser.isSet("root")) return QDir(parser.value("root")).absolutePath();
#ifdef TW_INSTALLED_BUILD
  constexpr bool kInstalled = true;
#else
  constexpr bool kInstalled = false;
#endif
  // Without --root, the folder comes from ProgramRoot, given whether this is an installed build,
  // the executable's folder and the working directory.
  return ProgramRoot(kInstalled, QCoreApplication::applicationDirPath(), QDir::currentPath());
}

void AddSeedOption(QCommandLineParser& parser) {
  parser.addOption(
      {"seed", "Makes the random playlist repeatable: a whole number from 0 to 2^64 - 1.", "N"});
}

int UsageError(const CliCommand& command, const QString& message) {
  std::fprintf(stderr, "tunewright-cli %s: %s\nusage: tunewright-cli %s %s\n", command.name,
               qPrintable(message), command.name, command.synopsis);
  return kExitUsage;
}

}  // namespace tw::cli
