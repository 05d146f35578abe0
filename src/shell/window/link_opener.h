#pragma once
// Hands a link's address to the desktop's browser through xdg-open, as its one argument: no
// shell, no command line built from the address. Only http and https addresses are passed on.

#include <string>

#include "platform/error_or.h"
#include "platform/log.h"
#include "shell/window/fetch_watch.h"

namespace shell::window {

// Starts xdg-open without waiting for the browser. A refused address, or an xdg-open that
// cannot be started, is logged and comes back as the error.
[[nodiscard]] platform::ErrorOr<void> open_in_browser(const std::string& address, platform::Log& log);

// What the window shows when a link could not be opened.
Notice link_notice(const std::string& address, const platform::Error& why);

}  // namespace shell::window
