/*
 * Decides by parsing alone, with no connection made, whether an address may be requested and
 * whether a redirect may be followed. The redirect check first puts its target through the same
 * scheme check as a first address, then adds the limits on plain http.
 */
#include "platform/net/curl_address.h"

#include <curl/curl.h>

#include <string_view>

#include "platform/loopback_host.h"

namespace platform::net {

ErrorOr<Scheme> address_scheme(const std::string& url) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return Error::of(ErrorKind::Failed, "Invalid address: out of memory");
  char* scheme = nullptr;
  ErrorOr<Scheme> result = Scheme::Https;
  const CURLUcode rc = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) {
    result = Error::of(ErrorKind::Invalid, "Invalid address \"" + url + "\": " + curl_url_strerror(rc));
  } else if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    result = Error::of(ErrorKind::Invalid, "Invalid address \"" + url + "\": no scheme");
  } else if (std::string_view(scheme) == "http") {
    result = Scheme::Http;
  } else if (std::string_view(scheme) != "https") {
    result =
        Error::of(ErrorKind::Invalid, "Unsupported address \"" + url + "\": only http:// and https:// are accepted");
  }
  // Freed only here because the comparisons above read it; it is still null when parsing failed,
  // which curl_free accepts.
  curl_free(scheme);
  curl_url_cleanup(parsed);
  return result;
}

ErrorOr<Scheme> redirect_scheme(Scheme from, const std::string& target) {
  const ErrorOr<Scheme> scheme = address_scheme(target);
  if (!scheme) return Error::of(ErrorKind::Refused, "Redirect refused: " + scheme.error().message);
  if (scheme.value() == Scheme::Https) return Scheme::Https;
  if (from == Scheme::Https) return Error::of(ErrorKind::Refused, "Redirect refused: from https:// to " + target);
  // Stays empty if the parser gives no host, and an empty host is not loopback, so that case ends
  // in a refusal.
  std::string host;
  if (CURLU* parsed = curl_url()) {
    char* part = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
      host = part;
      curl_free(part);
    }
    curl_url_cleanup(parsed);
  }
  if (!is_loopback_host(host))
    return Error::of(ErrorKind::Refused, "Redirect refused: http:// only to a loopback host, not to " + target);
  return Scheme::Http;
}

}  // namespace platform::net
