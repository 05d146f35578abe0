#pragma once
// Turns received bytes into well-formed UTF-8 text.

#include <string>
#include <string_view>

namespace platform::net {

// Decodes `bytes` as UTF-8 and returns them re-encoded: well-formed sequences are kept as they
// are, and each maximal ill-formed subpart (an overlong form, a surrogate, a code point above
// U+10FFFF, a stray continuation byte, a sequence cut short) becomes one U+FFFD, as browsers do.
// Nothing else is touched: no BOM is removed and no markup is interpreted.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace platform::net
