/*
 * Raises real signals in the test process to check that the flag goes up, that a second signal
 * kills, and that destruction restores the earlier handler. The parameterised cases run for both
 * SIGINT and SIGTERM.
 */
#include "shell/shutdown_signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace shell {
namespace {

int g_seen = 0;
extern "C" void record_signal(int sig) { g_seen = sig; }

class ShutdownSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(ShutdownSignalsTest, TheSignalRaisesTheFlagAndTheOldHandlerComesBack) {
  const int sig = GetParam();
  auto* const before = std::signal(sig, record_signal);
  {
    ShutdownSignals signals;
    EXPECT_FALSE(signals.requested());
    EXPECT_EQ(signals.signal_number(), 0);
    // std::raise returns only after the handler has run, so the flag can be checked straight away.
    std::raise(sig);
    EXPECT_TRUE(signals.requested());
    EXPECT_EQ(signals.signal_number(), sig);
    EXPECT_EQ(g_seen, 0) << "the handler in place before must not run while the flag is in charge";
  }
  std::raise(sig);
  EXPECT_EQ(g_seen, sig);
  std::signal(sig, before);
  g_seen = 0;
}

TEST_P(ShutdownSignalsTest, ASecondSignalEndsTheProcessAtOnce) {
  const int sig = GetParam();
  // The block runs in a child process, so the fatal signal spares the test runner. Exit code 1
  // means the flag never rose, 2 that the second signal was survived; both fail KilledBySignal.
  EXPECT_EXIT(
      {
        ShutdownSignals signals;
        std::raise(sig);
        if (!signals.requested()) std::_Exit(1);
        std::raise(sig);
        std::_Exit(2);
      },
      ::testing::KilledBySignal(sig), "");
}

TEST(ShutdownSignalsFlagTest, ANewObjectStartsWithTheFlagDown) {
  {
    ShutdownSignals first;
    std::raise(SIGTERM);
    EXPECT_TRUE(first.requested());
  }
  // The flag is process-wide and still holds SIGTERM here; the constructor's store of 0 clears it.
  ShutdownSignals second;
  EXPECT_FALSE(second.requested());
}

INSTANTIATE_TEST_SUITE_P(Signals, ShutdownSignalsTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return param.param == SIGINT ? std::string("SIGINT") : std::string("SIGTERM");
                         });

}  // namespace
}  // namespace shell
