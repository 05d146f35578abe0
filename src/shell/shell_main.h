#pragma once
// main() of qzt-miner, with the parts that differ between builds passed in: the component
// catalogue, the services and the window front end. Test binaries run it with their own.

#include <functional>
#include <string>

#include "screen/component_catalogue.h"
#include "shell/app_services.h"
#include "shell/headless_runner.h"
#include "shell/settings.h"
#include "shell/text_out.h"

namespace shell {

// Runs the app in a window until it ends and gives the exit status.
using WindowFrontEnd =
    std::function<int(const Settings&, const screen::ComponentCatalogue&, const AppServices&, TextOut& err)>;

struct ShellParts {
  const screen::ComponentCatalogue* catalogue = nullptr;
  std::function<AppServices(const Settings&)> services;
  WindowFrontEnd window;  // empty: this binary has no window front end
  // Makes a headless run end with a screenshot into the PNG file; empty: no screenshots.
  std::function<void(const std::string& png, HeadlessOptions& options)> screenshot;
  std::string default_screen;  // empty: share/qzt-miner/screen.json beside the program's bin folder
};

// Command line, environment and config file -> settings -> the headless runner or the window.
int shell_main(int argc, const char* const* argv, const ShellParts& parts);

}  // namespace shell
