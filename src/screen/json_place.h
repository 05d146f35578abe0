#pragma once
// JSON pointers (RFC 6901) that name the place of an error in a screen file.

#include <cstddef>
#include <string>
#include <string_view>

namespace screen::detail {

inline std::string pointer_token(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

inline std::string child_place(const std::string& place, std::string_view key) {
  return place + "/" + pointer_token(key);
}
inline std::string child_place(const std::string& place, std::size_t index) {
  return place + "/" + std::to_string(index);
}

}  // namespace screen::detail
