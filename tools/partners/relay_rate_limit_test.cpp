/*
 * Calls the limiter with times counted from a fixed start instead of the real clock, so that waits
 * of seconds or an hour cost nothing and the boundaries are exact.
 */
#include "relay_rate_limit.h"

#include <gtest/gtest.h>

namespace partners {
namespace {

using namespace std::chrono_literals;
using Clock = RelayRateLimit::Clock;

constexpr std::uint32_t address(int a, int b, int c, int d) {
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
         static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(d);
}

TEST(RelayRateLimit, APeerBeyondLoopbackGetsItsShareAndThenWaits) {
  RelayRateLimit limit(6);
  const Clock::time_point start{};
  const std::uint32_t phone = address(192, 168, 1, 30);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(limit.allow(phone, start)) << i;
  EXPECT_FALSE(limit.allow(phone, start));
  // Six posts moved the full time to start + 60 s. One more share makes 70 s, which is 61 s ahead
  // at 9 s and refused, but 60 s ahead at 10 s and just fits.
  EXPECT_FALSE(limit.allow(phone, start + 9s)) << "one post comes back every 10 s";
  EXPECT_TRUE(limit.allow(phone, start + 10s));
  EXPECT_FALSE(limit.allow(phone, start + 11s));
  EXPECT_TRUE(limit.allow(address(192, 168, 1, 31), start + 11s)) << "each address has its own bucket";
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(limit.allow(phone, start + 1h)) << "full again after an idle hour";
  EXPECT_FALSE(limit.allow(phone, start + 1h));
}

TEST(RelayRateLimit, LoopbackIsNeverLimited) {
  RelayRateLimit limit(1);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(limit.allow(address(127, 0, 0, 1), Clock::time_point{}));
    ASSERT_TRUE(limit.allow(address(127, 9, 8, 7), Clock::time_point{}));
  }
  // With a limit of 0 everyone else is refused, but loopback passes because it is tested first.
  RelayRateLimit none(0);
  EXPECT_TRUE(none.allow(address(127, 0, 0, 1), Clock::time_point{}));
  EXPECT_FALSE(none.allow(address(10, 0, 0, 2), Clock::time_point{}));
}

// Many addresses cannot grow the table without end: once it is full of draining buckets a new
// address waits, and buckets that refilled make room again.
TEST(RelayRateLimit, TheTableOfAddressesIsBounded) {
  RelayRateLimit limit(2);
  const Clock::time_point start{};
  // At 2 a minute a share is 30 s, so each of these buckets is full again at start + 30 s and none
  // can be forgotten at start.
  for (std::uint32_t i = 0; i < RelayRateLimit::kMaxAddresses; ++i)
    ASSERT_TRUE(limit.allow(address(10, 0, 0, 0) + i, start));
  EXPECT_FALSE(limit.allow(address(11, 0, 0, 1), start));
  // By now all 4096 entries are past their full time, so they are erased and the new address gets
  // in.
  EXPECT_TRUE(limit.allow(address(11, 0, 0, 1), start + 1min));
}

}  // namespace
}  // namespace partners
