// tunewright-cli: the program's rules without windows, for scripts, checks and renders.
// Results go to standard output, progress and errors to standard error. Exit status 0 when the
// command did its work, 1 when it failed, 2 for a command line it cannot use.
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "cli/commands.h"

namespace tw::cli {
namespace {

const CliCommand* const kCommands[] = {
    &kInitCommand,     &kDetectTempoCommand, &kDemoCommand,    &kGenerateCommand, &kRenderCommand,
    &kValidateCommand, &kScanCommand,        &kAnalyzeCommand, &kAddCommand,
};

void PrintUsage(FILE* to) {
  std::fputs("usage: tunewright-cli COMMAND [OPTIONS]\n\nCommands:\n", to);
  for (const CliCommand* c : kCommands) {
    std::fprintf(to, "  %s %s\n      %s\n", c->name, c->synopsis, c->summary);
  }
  std::fputs("\nRun 'tunewright-cli COMMAND --help' for the options of a command.\n", to);
}

int RunCommand(const CliCommand& command, const QStringList& args) {
  QCommandLineParser parser;
  parser.setApplicationDescription(command.summary);
  const QCommandLineOption help({"h", "help"}, "Shows this help.");
  parser.addOption(help);
  command.declare(parser);
  // The parser skips the first word, as it would a program's name.
  if (!parser.parse(QStringList{command.name} + args)) {
    return UsageError(command, parser.errorText());
  }
  if (parser.isSet(help)) {
    // The parser's own usage line would name the program file, not the command.
    const QString details = parser.helpText().section('\n', 1);
    std::printf("usage: tunewright-cli %s %s\n%s", command.name, command.synopsis,
                qPrintable(details));
    return kExitOk;
  }
  for (const QString& name : parser.optionNames()) {
    if (parser.values(name).size() > 1) {
      return UsageError(command, "--" + name + " is given more than once");
    }
  }
  if (!command.takes_arguments && !parser.positionalArguments().isEmpty()) {
    return UsageError(command,
                      "unexpected argument '" + parser.positionalArguments().first() + "'");
  }
  return command.run(parser);
}

}  // namespace
}  // namespace tw::cli

int main(int argc, char** argv) {
  using tw::cli::kCommands;
  using tw::cli::kExitOk;
  using tw::cli::kExitUsage;
  using tw::cli::PrintUsage;
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  if (args.isEmpty()) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  const QString name = args.takeFirst();
  if (name == "-h" || name == "--help" || name == "help") {
    PrintUsage(stdout);
    return kExitOk;
  }
  for (const tw::cli::CliCommand* c : kCommands) {
    if (name == QLatin1String(c->name)) return tw::cli::RunCommand(*c, args);
  }
  if (name.startsWith('-')) {
    std::fprintf(stderr, "tunewright-cli: unknown option '%s'\n", qPrintable(name));
  } else {
    std::fprintf(stderr, "tunewright-cli: unknown command '%s'\n", qPrintable(name));
  }
  PrintUsage(stderr);
  return kExitUsage;
}
