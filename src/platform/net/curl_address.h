#pragma once
// The address rules of the curl client: which addresses a request may have, and which redirects
// a GET may follow. Internal to the curl client.

#include <string>

namespace platform::net {

enum class Scheme { Http, Https };

// The scheme of an acceptable address, or a description of why it is not one.
struct AddressCheck {
  Scheme scheme = Scheme::Https;
  std::string error;
};

// Only http:// and https:// addresses that libcurl can parse are acceptable.
AddressCheck check_address(const std::string& url);

// Why a redirect from an address of `from` to `target` may not be followed, or empty; `scheme`
// is set to the target's. The rule of the first address holds at every hop (https, or http only
// to a loopback host), and an https address never leads to http.
std::string redirect_fault(Scheme from, const std::string& target, Scheme& scheme);

}  // namespace platform::net
