#pragma once
// What the partner server serves and how it misbehaves when a test asks it to.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace partners {

struct PartnerOptions {
  bool https = true;
  int port = 0;                      // 0: any free port
  std::string listen = "127.0.0.1";  // the IPv4 address bound; 0.0.0.0: every one
  std::filesystem::path content_dir;
  // The web app's folder, served at / (index.html) and beside the documents; empty: none.
  std::filesystem::path web_dir;
  std::filesystem::path state_dir;
  bool quiet = false;  // no line per request on standard error

  // What one peer may ask of the server (docs/reliability.md, "The partner server on a network").
  double request_deadline_seconds = 30;                         // to receive a whole request, TLS handshake included
  int connections_per_address = 8;                              // held at once by one address beyond loopback
  std::uintmax_t notices_cap_bytes = std::uintmax_t{64} << 20;  // notices.jsonl grows no further
  int relay_posts_per_minute = 20;                              // from one address beyond loopback
  bool limit_loopback = false;  // the per-address limits for loopback peers too (tests of them)

  // Test behaviours, by request path.
  std::map<std::string, int> status;  // answer with this status
  struct Redirect {
    int status = 302;
    std::string location;
  };
  std::map<std::string, Redirect> redirects;  // answer with a redirect to this location
  std::set<std::string> close;                // drop the connection without an answer
  std::set<std::string> big;                  // serve 8 MiB + 1 bytes
  double delay_seconds = 0;                   // before every answer
  bool trickle = false;                       // bodies one byte a second
  std::optional<std::string> relay_body;      // instead of "0"
  double relay_fail_ratio = 0;                // share of relay posts answered 500 "1"
  std::uint64_t seed = 0;
};

inline constexpr const char* kRelayPath = "/mailondrell/mail.php";
inline constexpr std::size_t kBigBodyBytes = 8 * 1024 * 1024 + 1;

// Fixed limits of every request. The request line and the headers share a connection's memory
// (kConnectionMemory, the read buffer included), so together they stay well below it.
inline constexpr std::size_t kMaxBodyBytes = 8 * 1024 - 1;  // a body "under 8 KiB"
inline constexpr unsigned kMaxHeaders = 64;
inline constexpr std::size_t kMaxPathBytes = 8 * 1024;  // the request's path, decoded (414 past it)
inline constexpr std::size_t kConnectionMemory = 32 * 1024;
inline constexpr unsigned kIdleTimeoutSeconds = 10;  // no byte either way for that long: closed
inline constexpr unsigned kMaxConnections = 512;

}  // namespace partners
