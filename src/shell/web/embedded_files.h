#pragma once
// The screen's files built into the page's program (written at build time by
// cmake/web/embed_files.cmake), read where the native build reads them from its folder.

#include <string>
#include <string_view>
#include <vector>

#include "platform/error_or.h"

namespace shell::web {

struct EmbeddedFile {
  std::string_view path;  // "/assets/screen.json"
  std::string_view text;
};

const std::vector<EmbeddedFile>& embedded_files();

// The text of the built-in file at `path` (as a screen names it, "/assets/screen/main.json"); a
// NotFound error for any other path.
platform::ErrorOr<std::string> read_embedded_file(const std::string& path);

}  // namespace shell::web
