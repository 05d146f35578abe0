#pragma once
// The Content-Security-Policy of the web app's page, made from the page itself: its inline
// scripts and styles are allowed by their SHA-256 hashes, so the policy follows the page as it
// is built and nothing else inline runs. Scripts, styles, images and the WebAssembly come from
// the page's own origin; documents and the relay may be fetched from anywhere the settings say.

#include <string>
#include <string_view>

namespace partners {

std::string page_security_policy(std::string_view html);

}  // namespace partners
