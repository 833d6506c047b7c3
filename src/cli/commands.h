#ifndef TUNEWRIGHT_CLI_COMMANDS_H_
#define TUNEWRIGHT_CLI_COMMANDS_H_

#include "cli/cli_command.h"

namespace tw::cli {

// The commands, each defined in its own file.
extern const CliCommand kInitCommand;
extern const CliCommand kDetectTempoCommand;
extern const CliCommand kDemoCommand;
extern const CliCommand kGenerateCommand;
extern const CliCommand kRenderCommand;
extern const CliCommand kValidateCommand;
extern const CliCommand kScanCommand;
extern const CliCommand kAnalyzeCommand;
extern const CliCommand kAddCommand;

}  // namespace tw::cli

#endif  // TUNEWRIGHT_CLI_COMMANDS_H_
