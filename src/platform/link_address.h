#pragma once
// What a link of the screen may open: an http or https address without blanks or control
// characters. Anything else (a file, a command, a custom scheme) is refused wherever a link is
// read or opened.

#include <string_view>

namespace platform {

inline bool is_link_address(std::string_view address) {
  std::string_view rest;
  if (address.starts_with("https://")) rest = address.substr(8);
  else if (address.starts_with("http://")) rest = address.substr(7);
  else return false;
  if (rest.empty() || rest.front() == '/') return false;  // a host must follow
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace platform
