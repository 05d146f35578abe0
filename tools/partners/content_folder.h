#pragma once
// Maps a request path onto a file inside the served folder, and nothing outside it.

#include <filesystem>
#include <optional>
#include <string_view>

namespace partners {

// The regular file that `request_path` ("/vantorminer/supply.txt") names under `root`, or
// nothing when the path is malformed (no leading "/", empty, "." or ".." segments, backslashes,
// NUL bytes), names no regular file, or leads outside `root` (through a symlink, say).
std::optional<std::filesystem::path> resolve_content_path(const std::filesystem::path& root,
                                                          std::string_view request_path);

}  // namespace partners
