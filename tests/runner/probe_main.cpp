// qzt-miner-probe: qzt-miner's shell on the runner's test screen and test components.

#include <iostream>

#include "probe_components.h"
#include "probe_services.h"
#include "shell/shell_main.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  shell::ShellParts parts;
  parts.catalogue = &runner_test::probe_catalogue();
  parts.services = [](const shell::Settings&) { return runner_test::probe_services(); };
  parts.default_screen = runner_test::probe_screen_path();
  return shell::shell_main(argc, argv, parts);
}
