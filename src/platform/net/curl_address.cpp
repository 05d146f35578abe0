/*
 * Judges addresses by parsing them with libcurl's URL API instead of comparing text. A request's
 * own address goes through check_address alone; a redirect target goes through redirect_fault,
 * which calls check_address first and then adds the rules on scheme and loopback host. Nothing
 * here looks up a name or opens a connection, and no state is kept between calls.
 */
#include "platform/net/curl_address.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace platform::net {
namespace {

// 127.0.0.0/8, ::1 and localhost, as the host part of a parsed address gives them.
bool is_loopback_host(std::string host) {
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (host == "localhost") return true;
  // An IPv6 host comes in brackets, which inet_pton does not accept: "[::1]" becomes "::1".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace

AddressCheck check_address(const std::string& url) {
  AddressCheck check;
  CURLU* parsed = curl_url();
  if (parsed == nullptr) {
    check.error = "Invalid address: out of memory";
    return check;
  }
  char* scheme = nullptr;
  // The flag lets schemes unknown to libcurl parse, so they end as "Unsupported address" below.
  const CURLUcode rc = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) {
    check.error = "Invalid address \"" + url + "\": " + curl_url_strerror(rc);
  } else if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    check.error = "Invalid address \"" + url + "\": no scheme";
  } else if (std::string_view(scheme) == "https") {
    check.scheme = Scheme::Https;
  } else if (std::string_view(scheme) == "http") {
    check.scheme = Scheme::Http;
  } else {
    check.error = "Unsupported address \"" + url + "\": only http:// and https:// are accepted";
  }
  curl_free(scheme);
  curl_url_cleanup(parsed);
  return check;
}

std::string redirect_fault(Scheme from, const std::string& target, Scheme& scheme) {
  const AddressCheck address = check_address(target);
  if (!address.error.empty()) return "Redirect refused: " + address.error;
  scheme = address.scheme;
  if (scheme == Scheme::Https) return {};
  if (from == Scheme::Https) return "Redirect refused: from https:// to " + target;
  std::string host;
  if (CURLU* parsed = curl_url()) {
    char* part = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
      // When parsing fails, host stays empty, which is no loopback host, so the redirect is
      // refused.
      host = part;
      curl_free(part);
    }
    curl_url_cleanup(parsed);
  }
  if (!is_loopback_host(host)) return "Redirect refused: http:// only to a loopback host, not to " + target;
  return {};
}

}  // namespace platform::net
