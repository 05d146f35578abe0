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

// A link of the screen to a document of the content server, written (as the project
// information writes them) at the default base address: the same document at `content_base`,
// the one the app really uses (a partner server the window started on a port of its own, or the
// web page's origin). Any other address comes back as it is.
std::string at_content_base(std::string_view link, std::string_view content_base);

}  // namespace shell
