#pragma once
// Paths as plain text, worked out as std::filesystem::path does on POSIX (parent_path,
// operator/, lexically_normal) without its library code: a headless start that touches none of
// it does not page that code in.

#include <string>
#include <string_view>

namespace platform {

// "a/b/c" -> "a/b", "a/b/" -> "a/b", "/a" -> "/", "a" -> "".
std::string parent_path(std::string_view path);
// `name` under `folder`: `name` itself when it is absolute or `folder` is empty.
std::string join_path(std::string_view folder, std::string_view name);
// Separators collapsed, "." and "name/.." taken out: "a/./b/../c" -> "a/c", "" stays "".
std::string lexically_normal(std::string_view path);

}  // namespace platform
