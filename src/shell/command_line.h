#pragma once
// The command line of qzt-miner, parsed into the flags that resolve_settings layers. The options
// are the settings' table (kSettings in settings.h), which --help lists too.

#include <map>
#include <string>

#include "platform/error_or.h"
#include "shell/settings.h"

namespace shell {

struct CommandLine {
  enum class Action { Run, Help, Version };
  Action action = Action::Run;  // --help (or -h) wins over --version, and both over a run
  // Every option given, by name, as SettingSources::flags takes them.
  std::map<std::string, std::string, std::less<>> flags;
};

// Parses argv. An option's value follows it (`--fps 30`) or is joined to it (`--fps=30`); a
// repeated option takes its last value, as in most command-line tools, so a wrapper can give a
// default and its caller override it. The error is a usage error: exit status 2, its message
// written by usage_error_text.
platform::ErrorOr<CommandLine> parse_command_line(int argc, const char* const* argv);

// What --help prints: every option of the table, then the environment variables.
std::string help_text();
// What --version prints.
std::string version_text();
// A usage error as standard error shows it, with the pointer to --help.
std::string usage_error_text(const platform::Error& error);

}  // namespace shell
