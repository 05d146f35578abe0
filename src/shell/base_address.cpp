/*
 * Decides whether a text is a bare origin, and moves links from the default origin to the one in
 * use. check_base_address takes the text apart step by step and returns at the first fault, so the
 * order of its checks decides which message comes back and lets later steps work on a plain host
 * and port. at_content_base only compares and joins text; it checks neither argument.
 */
#include "shell/base_address.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>

#include "platform/loopback_host.h"

#include "shell/settings.h"

namespace shell {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool valid_reg_name(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.back() == '.' || host.find("..") != std::string_view::npos)
    return false;
  return std::all_of(host.begin(), host.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0 || c == '-' || c == '.'; });
}

bool valid_ipv6(std::string_view inner) {
  return !inner.empty() && inner.find(':') != std::string_view::npos &&
         std::all_of(inner.begin(), inner.end(),
                     [](unsigned char c) { return std::isxdigit(c) != 0 || c == ':' || c == '.'; });
}

}  // namespace

platform::ErrorOr<void> check_base_address(std::string_view address) {
  auto fault = [](std::string message) {
    return platform::Error::of(platform::ErrorKind::Invalid, std::move(message));
  };
  const std::size_t sep = address.find("://");
  if (sep == std::string_view::npos) return fault("must be an https:// address such as https://example.org");
  const std::string scheme = lower(address.substr(0, sep));
  if (scheme != "https" && scheme != "http") return fault("must be an https:// address, not " + scheme + "://");
  const std::string_view rest = address.substr(sep + 3);
  if (rest.find('@') != std::string_view::npos) return fault("must not carry a user name or password");
  if (const std::size_t p = rest.find_first_of("/?#"); p != std::string_view::npos)
    return fault("must be an origin only (scheme, host and port): remove \"" + std::string(rest.substr(p)) + "\"");

  std::string_view host = rest;
  std::string_view port;
  // Kept apart from port so that "content.example:" is refused for its empty port instead of
  // passing as an address without one.
  bool has_port = false;
  // The brackets are handled first because the colons inside an IPv6 host would otherwise be taken
  // for the start of the port.
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return fault("has an IPv6 host without its closing ]");
    host = rest.substr(1, close - 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty() && after.front() != ':') return fault("has text after the IPv6 host");
    has_port = !after.empty();
    if (has_port) port = after.substr(1);
    if (!valid_ipv6(host)) return fault("has a bad IPv6 host");
  } else {
    const std::size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
      host = rest.substr(0, colon);
      port = rest.substr(colon + 1);
      has_port = true;
    }
    if (!valid_reg_name(host))
      return fault(host.empty() ? "has no host" : "has a bad host \"" + std::string(host) + "\"");
  }
  if (has_port) {
    int value = 0;
    // from_chars stops at the first character that is no digit: "80a" gives 80 with end at the
    // "a", so end must also reach the end of the port.
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || port.size() > 5 || ec != std::errc() || end != port.data() + port.size() || value < 1 ||
        value > 65535)
      return fault("has a bad port \"" + std::string(port) + "\" (1 to 65535)");
  }
  if (scheme == "http") {
    if (!platform::is_loopback_host(host))
      return fault("may use http:// only for a loopback host (127.0.0.0/8, [::1], localhost); use https://");
  }
  return {};
}

std::string at_content_base(std::string_view link, std::string_view content_base) {
  const std::string_view written = kDefaultBase;
  if (!link.starts_with(written) || link.size() == written.size() || link[written.size()] != '/')
    return std::string(link);
  // The kept part of the link brings its own slash, so those ending the base go, or the result
  // would have two.
  std::string_view base = content_base;
  while (base.ends_with('/')) base.remove_suffix(1);
  return std::string(base) + std::string(link.substr(written.size()));
}

}  // namespace shell
