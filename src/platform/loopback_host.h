#pragma once
// Whether a host is this machine: the one rule by which plain http:// is allowed, for the
// settings' base addresses and for every hop of a redirect alike.

#include <string_view>

namespace platform {

// True for localhost (in any case), an IPv4 address in 127.0.0.0/8 written as four decimal
// parts, and the IPv6 loopback ::1 in any spelling, with or without its brackets. Nothing else:
// a name that resolves to a loopback address is not known to stay one.
bool is_loopback_host(std::string_view host);

}  // namespace platform
