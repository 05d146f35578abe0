#pragma once
// The files of a screen, read and parsed but not yet built: the main file and its fragments in
// load order. Reading them is separate from building so that a shell can learn the screen's size
// before it makes the runtime that the screen is built into.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/error_or.h"
#include "screen/load_error.h"

namespace screen {

struct ScreenFile {
  std::string name;  // as errors name it: the main file's path as given, fragments joined to its folder
  // Parsed once and shared by copies of the source; held by pointer so that this header needs only
  // the JSON library's declarations, not its whole text in every file that starts the app.
  std::shared_ptr<const nlohmann::json> document;
  std::string include_place;  // for a fragment, where the main file includes it ("/include/2")
};

struct ScreenSource {
  std::vector<ScreenFile> files;  // the main file first, then the fragments in include order
  // The app's project information (an icon, a title, sections with links, a layout flag), a data
  // file the main file names under "project_info", shown in the panel named there.
  std::optional<ScreenFile> project_info;
  std::string project_info_panel;
  int width = 0;  // logical pixels from "screen"; 0 when the file gives none
  int height = 0;
};

// The text of the file at a path; the error says why not. Empty: the file system's
// (platform::read_bounded_file). The web page reads its built-in copy of the files instead.
using FileReader = std::function<platform::ErrorOr<std::string>(const std::string& path)>;

// Reads the main file and every fragment it includes. Errors: a file that cannot be read, bad
// JSON (with line and column), a top level that is not an object, a bad "include" or "screen".
Loaded<ScreenSource> read_screen(const std::string& main_file, const FileReader& reader = {});
// The same for a main file whose text is already at hand; fragments are read relative to `path`.
Loaded<ScreenSource> read_screen_text(std::string_view text, const std::string& path, const FileReader& reader = {});

}  // namespace screen
