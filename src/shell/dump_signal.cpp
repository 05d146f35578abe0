/*
 * Turns SIGUSR1 into a file-level flag that the handler raises and take() clears, so every
 * DumpSignal would share the same flag.
 */
#include "shell/dump_signal.h"

#include <atomic>
#include <cassert>

namespace shell {

namespace {

std::atomic<bool> g_asked{false};
// A signal handler may touch only lock-free atomics; one with a lock could deadlock against the
// code it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);
bool g_installed = false;

extern "C" void on_dump_signal(int /*sig*/) { g_asked.store(true); }

}  // namespace

DumpSignal::DumpSignal() {
  assert(!g_installed && "one DumpSignal at a time");
  g_installed = true;
  // Cleared before the handler goes in, so a signal arriving right after installation is kept.
  g_asked.store(false);
  struct sigaction action {};
  action.sa_handler = on_dump_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, &previous_);
}

DumpSignal::~DumpSignal() {
  sigaction(SIGUSR1, &previous_, nullptr);
  g_installed = false;
}

// Reading and clearing are one step, so a signal landing between them is not lost.
bool DumpSignal::take() { return g_asked.exchange(false); }

}  // namespace shell
