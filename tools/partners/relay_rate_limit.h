#pragma once
// How often a peer beyond loopback may post to the relay: a bucket per IPv4 address that holds
// `per_minute` posts and fills again at that rate. Loopback (127.0.0.0/8) is this machine, the
// app and its tests: not limited (unless asked, for a test of the limit). The table of addresses is bounded; once it is
// full of addresses still draining their buckets, a new address is refused until one has refilled.

#include <chrono>
#include <cstdint>
#include <unordered_map>

namespace partners {

class RelayRateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMaxAddresses = 4096;

  RelayRateLimit(int per_minute, bool limit_loopback = false)
      : per_minute_(per_minute), limit_loopback_(limit_loopback) {}

  // Whether a post from `ipv4` (host byte order) is taken now; counts it when it is.
  bool allow(std::uint32_t ipv4, Clock::time_point now);

  static bool loopback(std::uint32_t ipv4) { return (ipv4 >> 24) == 127; }

 private:
  int per_minute_;
  bool limit_loopback_;  // loopback limited too (tests of the limit)
  // Per address, the moment its bucket is full again: each post moves it one share of a minute
  // on (a bucket in integer time, so that no rounding lets a post in early or late).
  std::unordered_map<std::uint32_t, Clock::time_point> full_at_;
};

}  // namespace partners
