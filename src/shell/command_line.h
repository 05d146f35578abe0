#pragma once
// The command line of qzt-miner, parsed with CLI11 into the flags that resolve_settings layers.

#include <ostream>
#include <string>

#include "shell/settings.h"

namespace shell {

struct CommandLine {
  SettingSources flags;  // only `flags`, `headless` and `script` are filled
};

// Parses argv into `out`. Returns -1 to go on; otherwise the exit status: 0 after --help or
// --version (printed to `out_stream`), 2 after a usage error (a message on `err_stream`).
int parse_command_line(int argc, const char* const* argv, CommandLine& out, std::ostream& out_stream,
                       std::ostream& err_stream);

}  // namespace shell
