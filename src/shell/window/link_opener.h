#pragma once
// Hands a link's address to the desktop's browser through xdg-open, as its one argument: no
// shell, no command line built from the address. Only http and https addresses are passed on.

#include <string>

#include "platform/log.h"

namespace shell::window {

// Starts xdg-open without waiting for it; a refused address or a failed start is logged.
void open_in_browser(const std::string& address, platform::Log& log);

}  // namespace shell::window
