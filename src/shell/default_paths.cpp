/*
 * Works out where the program's own files and the user's data lie, from the environment and the
 * running executable. Nothing is created or checked for existence, and the folders are looked up
 * afresh on each call. An empty result means that no place could be found, so callers must test
 * for it before use.
 */
#include "shell/default_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/path_text.h"

namespace shell {

namespace {

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  // Without HOME, the user database gives the folder. The text is copied into the result, as
  // getpwuid's storage may be overwritten by a later call.
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return {};
}

}  // namespace

std::string default_screen_path() {
  const std::string exe = own_program();
  if (exe.empty()) return "share/qzt-miner/screen.json";
  // Two steps up from the executable: /usr/bin/qzt-miner leads to
  // /usr/share/qzt-miner/screen.json, so the installed tree can be moved as a whole.
  return platform::join_path(platform::parent_path(platform::parent_path(exe)), "share/qzt-miner/screen.json");
}

std::string default_store_path() {
  std::string data_home;
  // Only an absolute XDG folder is used; a relative one would depend on the current directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    data_home = xdg;
  } else {
    const std::string home = home_folder();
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

std::string program_folder() { return platform::parent_path(own_program()); }

std::string own_program() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    // readlink neither ends the text with a zero nor reports a cut, so only a length below the
    // buffer's size proves that the path is complete.
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);  // perhaps cut short: once more with room to spare
  }
}

}  // namespace shell
