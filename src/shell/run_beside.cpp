/*
 * Joins the wanted name to the running executable's folder and lets execv replace the process, so
 * control comes back only on failure, which is reported with errno's text and status 2.
 */
#include "shell/run_beside.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/path_text.h"
#include "shell/default_paths.h"

namespace shell {

int run_beside(const std::string& name, char* const* argv, TextOut& err) {
  const std::string self = own_program();
  if (self.empty()) {
    err << "qzt-miner: cannot find its own folder to start " << name << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  const std::string program = platform::join_path(platform::parent_path(self), name);
  // A successful execv discards whatever this process still has buffered, so pending messages must
  // go out first.
  err.flush();
  ::execv(program.c_str(), argv);
  err << "qzt-miner: cannot start " << program << ": " << std::strerror(errno) << "\n";
  return 2;
}

}  // namespace shell
