#include "platform/path_text.h"

#include <vector>

namespace platform {

namespace {

bool all_separators(std::string_view path) { return path.find_first_not_of('/') == std::string_view::npos; }

}  // namespace

std::string parent_path(std::string_view path) {
  if (all_separators(path)) return std::string(path);  // empty or the root alone: its own parent
  std::size_t end = path.size();
  if (path.back() != '/') {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return {};
    end = slash + 1;
  }
  const std::size_t kept = path.find_last_not_of('/', end - 1);
  // Only the root is left before the last name.
  if (kept == std::string_view::npos) return "/";
  return std::string(path.substr(0, kept + 1));
}

std::string join_path(std::string_view folder, std::string_view name) {
  if (folder.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
  std::string out(folder);
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string lexically_normal(std::string_view path) {
  if (all_separators(path)) return std::string(path);  // empty or the root alone, kept as written
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> names;
  bool trailing = false;  // a separator after the last name
  // Adding an empty name or "." ends a path that ends in a name with a separator.
  const auto end_with_separator = [&] {
    if (!names.empty()) trailing = true;
  };
  const auto drop_last = [&] {
    names.pop_back();
    trailing = !names.empty();
  };
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t start = path.find_first_not_of('/', at);
    if (start == std::string_view::npos) {
      if (at > 0 && !names.empty()) end_with_separator();  // "a/" ends in an empty name
      break;
    }
    std::size_t stop = path.find('/', start);
    if (stop == std::string_view::npos) stop = path.size();
    const std::string_view name = path.substr(start, stop - start);
    at = stop;
    if (name == ".") {
      end_with_separator();
    } else if (name == "..") {
      if (names.empty()) {
        if (!rooted) names.push_back(name);  // ".." right after the root goes
        trailing = false;
      } else if (names.back() != "..") {
        drop_last();
      } else {
        names.push_back(name);
        trailing = false;
      }
    } else {
      names.push_back(name);
      trailing = false;
    }
  }
  if (trailing && names.back() == "..") trailing = false;
  std::string out = rooted ? "/" : "";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += '/';
    out += names[i];
  }
  if (trailing) out += '/';
  if (out.empty()) out = ".";
  return out;
}

}  // namespace platform
