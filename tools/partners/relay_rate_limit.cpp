/*
 * Stores one time per address instead of a count: allow() moves it one share later for each post
 * taken, and refuses when it would lie more than a whole bucket ahead of now.
 */
#include "relay_rate_limit.h"

#include <algorithm>

namespace partners {

bool RelayRateLimit::allow(std::uint32_t ipv4, Clock::time_point now) {
  if (loopback(ipv4) && !limit_loopback_) return true;
  if (per_minute_ <= 0) return false;
  const Clock::duration share = std::chrono::duration_cast<Clock::duration>(std::chrono::minutes(1)) / per_minute_;
  // Made from the rounded-down share, so exactly per_minute_ shares fit.
  const Clock::duration capacity = share * per_minute_;
  auto it = full_at_.find(ipv4);
  if (it == full_at_.end()) {
    if (full_at_.size() >= kMaxAddresses)  // forget the addresses whose buckets are full again
      std::erase_if(full_at_, [&](const auto& entry) { return entry.second <= now; });
    if (full_at_.size() >= kMaxAddresses) return false;
    it = full_at_.emplace(ipv4, now).first;
  }
  const Clock::time_point full = std::max(it->second, now);
  // A refused post returns before the time is stored, so retrying does not lengthen the wait.
  if (full + share - now > capacity) return false;
  it->second = full + share;
  return true;
}

}  // namespace partners
