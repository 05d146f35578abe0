/*
 * Replaces the running process by a program from its own folder, found through /proc/self/exe so
 * that neither the working directory nor PATH matters.
 */
#include "shell/run_beside.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace shell {

int run_beside(const std::string& name, char* const* argv, TextOut& err) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    err << "qzt-miner: cannot find its own folder to start " << name << ": " << ec.message() << "\n";
    return 2;
  }
  const std::string program = (self.parent_path() / name).string();
  // A successful execv discards this process's memory, and unflushed text with it.
  err.flush();
  ::execv(program.c_str(), argv);
  err << "qzt-miner: cannot start " << program << ": " << std::strerror(errno) << "\n";
  return 2;
}

}  // namespace shell
