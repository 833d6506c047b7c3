#ifndef TUNEWRIGHT_CLI_CLI_COMMAND_H_
#define TUNEWRIGHT_CLI_CLI_COMMAND_H_

#include <QCommandLineParser>
#include <QString>

namespace tw::cli {

// Exit statuses shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// One command of tunewright-cli. A new command is a file that defines one of these and a line
// in the table of main.cc; the parser, the help and the usage errors come with it.
struct CliCommand {
  const char* name;
  // What follows the command word in the usage line: "[--root DIR] [--seed N]".
  const char* synopsis;
  // One sentence for the help.
  const char* summary;
  // Adds the command's options (and positional arguments, if it takes any) to the parser.
  void (*declare)(QCommandLineParser& parser);
  // Whether words that are no options belong to the command (file names); otherwise each is a
  // usage error.
  bool takes_arguments;
  // Runs on a parsed command line and returns the exit status.
  int (*run)(const QCommandLineParser& parser);
};

// --root DIR: the folder that plays the working directory's role.
void AddRootOption(QCommandLineParser& parser);
// --root as an absolute path, else the program's rule for its working folder.
QString RootFolder(const QCommandLineParser& parser);
// --seed N, for the commands that make random playlists.
void AddSeedOption(QCommandLineParser& parser);

// A usage error of the command `name`: the message and the usage line on standard error.
int UsageError(const CliCommand& command, const QString& message);

}  // namespace tw::cli

#endif  // TUNEWRIGHT_CLI_CLI_COMMAND_H_
