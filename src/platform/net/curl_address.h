#pragma once
// The address rules of the curl client: which addresses a request may have, and which redirects
// a GET may follow. Internal to the curl client.

#include <string>

#include "platform/error_or.h"

namespace platform::net {

enum class Scheme { Http, Https };

// The scheme of an acceptable address: only http:// and https:// addresses that libcurl can
// parse are. The error says why another is not ("Invalid address ...", "Unsupported address ...").
ErrorOr<Scheme> address_scheme(const std::string& url);

// The scheme of `target` when a redirect from an address of `from` may be followed there, else
// why not ("Redirect refused: ..."). The rule of the first address holds at every hop (https,
// or http only to a loopback host), and an https address never leads to http.
ErrorOr<Scheme> redirect_scheme(Scheme from, const std::string& target);

}  // namespace platform::net
