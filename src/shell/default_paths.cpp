/*
 * Composes default paths from the XDG variables, the home folder and the running program's own
 * location, which Linux gives as the link /proc/self/exe. Nothing here creates the paths or checks
 * that they exist.
 */
#include "shell/default_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace shell {

namespace {

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  // The user database stands in when HOME is unset or empty.
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return {};
}

}  // namespace

std::string default_screen_path() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // With no program location to start from, the path is relative to the working folder.
  if (ec) return "share/qzt-miner/screen.json";
  // Two steps up: /usr/bin/qzt-miner gives /usr, then /usr/share/qzt-miner/screen.json.
  return (exe.parent_path().parent_path() / "share" / "qzt-miner" / "screen.json").string();
}

std::string default_store_path() {
  std::string data_home;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    data_home = xdg;
  } else {
    const std::string home = home_folder();
    // Without this return the path would start at the file system's root, as /.local/share.
    if (home.empty()) return {};
    data_home = home + "/.local/share";
  }
  return data_home + "/qzt-miner/prefs.sqlite";
}

std::string default_state_folder() {
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg == '/')
    return std::string(xdg) + "/qzt-miner";
  const std::string home = home_folder();
  if (home.empty()) return {};
  return home + "/.local/state/qzt-miner";
}

std::string program_folder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace shell
