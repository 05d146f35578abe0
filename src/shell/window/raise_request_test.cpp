// A second start asks the running window of the same store to come to the front.

#include "shell/window/raise_request.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <string>

namespace shell::window {
namespace {

// The process id keeps test runs that overlap from meeting on one socket. No file is made here:
// the path only feeds the socket's name.
std::string store(const char* name) { return "/tmp/qzt-raise-test-" + std::to_string(::getpid()) + "-" + name; }

TEST(RaiseRequest, ASecondStartReachesTheWindowOfItsOwnStoreOnly) {
  EXPECT_FALSE(ask_running_window_to_raise(store("a"))) << "no window runs";
  {
    RaiseListener window(store("a"));
    ASSERT_TRUE(window.listening());
    EXPECT_FALSE(window.take_request()) << "no one asked yet";
    EXPECT_TRUE(ask_running_window_to_raise(store("a")));
    EXPECT_TRUE(ask_running_window_to_raise(store("a")));
    // Both connections wait in the listen queue and one call accepts them all, so the next call
    // finds nothing.
    EXPECT_TRUE(window.take_request()) << "two asks, one raise";
    EXPECT_FALSE(window.take_request());
    EXPECT_FALSE(ask_running_window_to_raise(store("b"))) << "another store's start";
    EXPECT_FALSE(RaiseListener(store("a")).listening()) << "one window per store";
  }
  // Leaving the block closed the listening socket, which frees its abstract name.
  EXPECT_FALSE(ask_running_window_to_raise(store("a"))) << "the window has ended";
}

}  // namespace
}  // namespace shell::window
