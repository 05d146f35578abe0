#include "shell/default_paths.h"

#include <cstdlib>
#include <filesystem>

namespace shell {

std::string default_screen_path() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "qzt-miner" / "screen.json";
    if (std::filesystem::is_regular_file(installed, ec)) return installed.string();
  }
  return std::string(QZT_SOURCE_DIR) + "/assets/screen.json";
}

std::string default_state_folder() {
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg == '/')
    return std::string(xdg) + "/qzt-miner";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home != '/') return {};
  return std::string(home) + "/.local/state/qzt-miner";
}

std::string program_folder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace shell
