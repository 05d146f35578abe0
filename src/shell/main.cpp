// qzt-miner: the app in a window, or headless driven by a scenario script.

#include <csignal>
#include <iostream>

#include "screen/app_catalogue.h"
#include "shell/app_services.h"
#include "shell/shell_main.h"
#ifdef QZT_WITH_WINDOW
#include "shell/window/window_main.h"
#endif

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);  // log lines go out through std::cout only
  // Past a file size limit a write should fail, so the store logs a failed save and keeps its
  // values, instead of the kernel ending the app in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
  shell::ShellParts parts;
  parts.catalogue = &screen::app_catalogue();
  parts.services = shell::make_app_services;
#ifdef QZT_WITH_WINDOW
  parts.window = shell::window::run_window_app;
  parts.screenshot = shell::window::add_screenshot;
#endif
  return shell::shell_main(argc, argv, parts);
}
