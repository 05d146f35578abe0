// qzt-miner.js: the headless runner of the web build, run by Node
// (`node --no-experimental-fetch qzt-miner.js --headless --script FILE ...`), with the same
// options and output as the native qzt-miner.

#include <iostream>

#include "screen/app_catalogue.h"
#include "shell/shell_main.h"
#include "shell/web/web_services.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);  // log lines go out through std::cout only
  shell::ShellParts parts;
  parts.catalogue = &screen::app_catalogue();
  parts.services = shell::web::make_node_services;
  return shell::shell_main(argc, argv, parts);
}
