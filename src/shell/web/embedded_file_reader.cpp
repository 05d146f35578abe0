/*
 * Looks up a built-in file by linear search and copies out its text.
 */
#include "shell/web/embedded_files.h"

namespace shell::web {

platform::ErrorOr<std::string> read_embedded_file(const std::string& path) {
  // Paths must match exactly: "assets/screen.json", without the leading slash, finds nothing.
  for (const EmbeddedFile& file : embedded_files())
    if (file.path == path) return std::string(file.text);
  return platform::Error::of(platform::ErrorKind::NotFound, "No such file or directory");
}

}  // namespace shell::web
