#pragma once
// The command line of qzt-miner, parsed into the flags that resolve_settings layers.

#include <string>

#include "shell/settings.h"
#include "shell/text_out.h"

namespace shell {

struct CommandLine {
  SettingSources flags;  // only `flags`, `headless` and `script` are filled
};

// Parses argv into `out`. Returns -1 to go on; otherwise the exit status: 0 after --help or
// --version (printed to `out_text`), 2 after a usage error (a message on `err_text`).
// An option's value follows it (`--fps 30`) or is joined to it (`--fps=30`); a repeated option
// takes its last value, as in most command-line tools, so a wrapper can give a default and its
// caller override it.
int parse_command_line(int argc, const char* const* argv, CommandLine& out, TextOut& out_text, TextOut& err_text);

}  // namespace shell
