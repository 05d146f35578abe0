/*
 * Runs one table of host spellings through is_loopback_host, setting accepted forms beside near
 * misses.
 */
#include "platform/loopback_host.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LoopbackHost, OnlyThisMachineByAddressOrItsOneName) {
  struct Case {
    const char* host;
    bool loopback;
  };
  for (const Case& c : {
           Case{"localhost", true},
           Case{"LocalHost", true},
           Case{"127.0.0.1", true},
           Case{"127.200.3.4", true},
           Case{"127.255.255.255", true},
           Case{"::1", true},
           Case{"[::1]", true},
           Case{"0:0:0:0:0:0:0:1", true},
           Case{"[0::1]", true},
           Case{"", false},
           Case{"[]", false},
           Case{"128.0.0.1", false},
           Case{"126.255.255.255", false},
           Case{"127.0.0", false},
           Case{"127.0.0.256", false},
           Case{"127.0.0.1.example", false},
           Case{"localhost.example", false},
           Case{"::2", false},
           Case{"::ffff:127.0.0.1", false},  // mapped IPv4 leaves the IPv6 stack
           Case{"[::1", false},
           Case{"::", false},
           Case{"example.org", false},
       }) {
    EXPECT_EQ(is_loopback_host(c.host), c.loopback) << c.host;
  }
}

}  // namespace
}  // namespace platform
