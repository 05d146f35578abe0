#pragma once
// How many connections each peer address holds, and whether it may open one more: at most
// `limit` per IPv4 address. Loopback (127.0.0.0/8) is this machine, the app and its tests, and
// is not limited unless `limit_loopback` says so (tests of the limit, from 127.0.0.x).

#include <cstdint>
#include <unordered_map>

namespace partners {

class PeerConnections {
 public:
  PeerConnections(int limit, bool limit_loopback) : limit_(limit), limit_loopback_(limit_loopback) {}

  bool may_open(std::uint32_t ipv4) const;  // host byte order
  void opened(std::uint32_t ipv4) { ++held_[ipv4]; }
  void closed(std::uint32_t ipv4);
  int held(std::uint32_t ipv4) const;

 private:
  int limit_;
  bool limit_loopback_;
  std::unordered_map<std::uint32_t, int> held_;  // only addresses holding some
};

}  // namespace partners
