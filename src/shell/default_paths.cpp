#include "shell/default_paths.h"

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

}  // namespace shell
