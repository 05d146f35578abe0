#pragma once
// The base addresses of the app's partners: an origin and nothing more.

#include <string_view>

#include "platform/error_or.h"

namespace shell {

// Fails with what is wrong with `address` as a base address (kind Invalid). Usable: https://
// with a host and an optional port, and no path, query, fragment or user information; http://
// only for a loopback host (127.0.0.0/8, [::1], localhost), so that nothing leaves the machine
// unencrypted.
platform::ErrorOr<void> check_base_address(std::string_view address);

}  // namespace shell
