/*
 * Counts connections per address: opened() raises the count, closed() lowers it. may_open() only
 * compares it with the limit, so a caller must report each connection it takes.
 */
#include "peer_connections.h"

#include "relay_rate_limit.h"

namespace partners {

bool PeerConnections::may_open(std::uint32_t ipv4) const {
  if (RelayRateLimit::loopback(ipv4) && !limit_loopback_) return true;
  return held(ipv4) < limit_;
}

void PeerConnections::closed(std::uint32_t ipv4) {
  auto it = held_.find(ipv4);
  if (it == held_.end()) return;
  // Dropping the entry at zero keeps the map from growing with addresses that have left.
  if (--it->second <= 0) held_.erase(it);
}

int PeerConnections::held(std::uint32_t ipv4) const {
  const auto it = held_.find(ipv4);
  return it == held_.end() ? 0 : it->second;
}

}  // namespace partners
