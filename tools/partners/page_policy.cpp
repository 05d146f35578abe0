/*
 * Turns the text of an HTML page into a Content-Security-Policy value. The page is scanned once
 * for scripts and once for styles, and the hash of each inline element found is listed after
 * 'self'. The scan is a plain, case-sensitive text search, and a hash covers the exact bytes
 * between the tags, so the page must be served byte for byte as it was passed in.
 */
#include "page_policy.h"

#include <openssl/evp.h>

#include <vector>

namespace partners {
namespace {

std::string sha256_source(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  // Base64 takes 4 characters per 3 bytes, rounded up, and EVP_EncodeBlock adds a NUL: a 32-byte
  // digest gives 44 characters and the NUL.
  unsigned char encoded[4 * EVP_MAX_MD_SIZE / 3 + 4];
  const int length = EVP_EncodeBlock(encoded, digest, static_cast<int>(size));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length)) + "'";
}

// The hashes of the contents of every <tag> element without a src attribute.
std::vector<std::string> inline_hashes(std::string_view html, std::string_view tag) {
  std::vector<std::string> hashes;
  const std::string open = "<" + std::string(tag);
  const std::string close = "</" + std::string(tag) + ">";
  for (std::size_t at = html.find(open); at != std::string_view::npos; at = html.find(open, at)) {
    const std::size_t open_end = html.find('>', at);
    if (open_end == std::string_view::npos) break;
    const std::string_view attributes = html.substr(at + open.size(), open_end - at - open.size());
    // The search also hits longer names that begin with the tag: "<scripts>" leaves "s" here and
    // is not hashed.
    const bool element = attributes.empty() || attributes.front() == ' ';
    const std::size_t end = html.find(close, open_end);
    if (end == std::string_view::npos) break;
    if (element && attributes.find("src=") == std::string_view::npos)
      hashes.push_back(sha256_source(html.substr(open_end + 1, end - open_end - 1)));
    // Going on after the closing tag keeps tag-like text inside a script from being taken for
    // another element.
    at = end + close.size();
  }
  return hashes;
}

}  // namespace

std::string page_security_policy(std::string_view html) {
  std::string scripts = "script-src 'self'";
  for (const std::string& hash : inline_hashes(html, "script")) scripts += " " + hash;
  std::string styles = "style-src 'self'";
  for (const std::string& hash : inline_hashes(html, "style")) styles += " " + hash;
  return "default-src 'self'; " + scripts + " 'wasm-unsafe-eval'; " + styles +
         "; img-src 'self' data:; connect-src *; object-src 'none'; base-uri 'none'; form-action 'none'; "
         "frame-ancestors 'none'";
}

}  // namespace partners
