/*
 * Checks the count against a limit of two, then the loopback exemption with its flag off and on.
 */
#include "peer_connections.h"

#include <gtest/gtest.h>

namespace partners {
namespace {

constexpr std::uint32_t kPhone = 0xC0A8011E;     // 192.168.1.30
constexpr std::uint32_t kLaptop = 0xC0A8011F;    // 192.168.1.31
constexpr std::uint32_t kLoopback = 0x7F000001;  // 127.0.0.1

TEST(PeerConnections, AnAddressHoldsUpToItsLimitAndGetsRoomBackAsItCloses) {
  PeerConnections peers(2, false);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(peers.may_open(kPhone));
    peers.opened(kPhone);
  }
  EXPECT_FALSE(peers.may_open(kPhone));
  EXPECT_TRUE(peers.may_open(kLaptop)) << "each address counts its own";
  peers.closed(kPhone);
  EXPECT_TRUE(peers.may_open(kPhone));
  // The first of these two closes takes the count from 1 to 0 and erases the entry; the second
  // finds no entry and returns.
  peers.closed(kPhone);
  peers.closed(kPhone);  // one close too many changes nothing
  EXPECT_EQ(peers.held(kPhone), 0);
}

TEST(PeerConnections, LoopbackIsLimitedOnlyWhenAsked) {
  PeerConnections free(1, false);
  PeerConnections limited(1, true);
  // opened() counts without asking the limit, so both objects reach 100 against a limit of 1 and
  // the flag alone decides the answers.
  for (int i = 0; i < 100; ++i) {
    free.opened(kLoopback);
    limited.opened(kLoopback);
  }
  EXPECT_TRUE(free.may_open(kLoopback));
  EXPECT_FALSE(limited.may_open(kLoopback));
}

}  // namespace
}  // namespace partners
