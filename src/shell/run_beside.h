#pragma once
// Hands the process over to another program of the app that lies in the same folder as this
// executable, with the same arguments: qzt-miner runs headless on its own and leaves the window
// and screenshots to qzt-miner-window, so that a headless run never loads the window's
// libraries (SDL with its video and audio backends).

#include <string>

#include "shell/text_out.h"

namespace shell {

// Replaces this process by `name` from this executable's folder, passing `argv` on unchanged.
// Returns only when that cannot be done: 2, with the reason written to `err`.
int run_beside(const std::string& name, char* const* argv, TextOut& err);

}  // namespace shell
