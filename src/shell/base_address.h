#pragma once
// The base addresses of the app's partners: an origin and nothing more.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// What is wrong with `address` as a base address, or nothing when it is usable. Usable: https://
// with a host and an optional port, and no path, query, fragment or user information; http://
// only for a loopback host (127.0.0.0/8, [::1], localhost), so that nothing leaves the machine
// unencrypted.
std::optional<std::string> base_address_fault(std::string_view address);

}  // namespace shell
