/*
 * Raises real signals in the test process to check that they merge into one take() and that the
 * earlier handler returns after destruction.
 */
#include "shell/dump_signal.h"

#include <gtest/gtest.h>

#include <csignal>

namespace shell {
namespace {

int g_seen = 0;
extern "C" void record_usr1(int sig) { g_seen = sig; }

TEST(DumpSignalTest, EachSignalIsTakenOnceAndTheOldHandlerComesBack) {
  // With no handler of the test's own here, the raise after the inner scope could meet SIGUSR1's
  // default action, which ends the process.
  auto* const before = std::signal(SIGUSR1, record_usr1);
  {
    DumpSignal dump;
    EXPECT_FALSE(dump.take());
    std::raise(SIGUSR1);
    std::raise(SIGUSR1);
    EXPECT_TRUE(dump.take());
    EXPECT_FALSE(dump.take()) << "two signals before a frame ask for one dump";
    std::raise(SIGUSR1);
    EXPECT_TRUE(dump.take()) << "the handler stays in place after the first signal";
    // Still 0, because record_usr1 was replaced while the DumpSignal lived.
    EXPECT_EQ(g_seen, 0);
  }
  std::raise(SIGUSR1);
  EXPECT_EQ(g_seen, SIGUSR1);
  std::signal(SIGUSR1, before);
  g_seen = 0;
}

}  // namespace
}  // namespace shell
