/*
 * Works out a file's folder from its path and creates the levels that are missing.
 */
#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::string parent_folder(const std::string& file_path) {
  const auto slash = file_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file_path.substr(0, slash);
}

ErrorOr<void> make_parent_folders(const std::string& file_path) {
  const std::string folder = parent_folder(file_path);
  // Walk down from the top so each missing level is made with our mode, not mkdir -p's.
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    // For "/a/b" the levels are "/a", then "/a/b"; at npos substr returns the whole path, which
    // ends the loop.
    const std::string level = folder.substr(0, end);
    if (!level.empty() && ::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
      return Error{"cannot create folder " + level + ": " + std::strerror(errno)};
    }
    if (end == std::string::npos) break;
  }
  struct stat st {};
  // mkdir also reports EEXIST for a plain file of that name, so this confirms a folder is there.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return Error{folder + " is not a folder"};
  }
  return {};
}

}  // namespace platform
