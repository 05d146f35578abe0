// qzt-miner.js: the headless runner of the web build, run by Node
// (`node --no-experimental-fetch qzt-miner.js --headless --script FILE ...`), with the same
// options and output as the native qzt-miner.

#include <emscripten/emscripten.h>

#include <string>

#include "screen/app_catalogue.h"
#include "shell/shell_main.h"
#include "shell/web/web_services.h"

namespace {
// The folder of this script: /proc/self/exe names node itself.
std::string script_folder() {
  const int size = EM_ASM_INT({ return lengthBytesUTF8(__dirname) + 1; });
  std::string dir(static_cast<std::size_t>(size), '\0');
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"  // EM_ASM names its arguments $0, $1
  EM_ASM({ stringToUTF8(__dirname, $0, $1); }, dir.data(), size);
#pragma clang diagnostic pop
  dir.resize(static_cast<std::size_t>(size) - 1);
  return dir;
}
}  // namespace

int main(int argc, char** argv) {
  shell::ShellParts parts;
  parts.catalogue = &screen::app_catalogue();
  parts.services = shell::web::make_node_services;
  // The screen beside the program's folder, as the native build has it (share/qzt-miner).
  parts.default_screen = script_folder() + "/../share/qzt-miner/screen.json";
  return shell::shell_main(argc, argv, parts);
}
