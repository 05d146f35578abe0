#include "shell/shutdown_signals.h"

#include <atomic>
#include <cassert>

namespace shell {

namespace {

// Lock-free, so a handler may touch it.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
bool g_installed = false;

extern "C" void on_shutdown_signal(int sig) {
  int none = 0;
  g_signal.compare_exchange_strong(none, sig);
}

void install(int sig, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = on_shutdown_signal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART: a read or wait in progress goes on; the loop sees the flag when it next looks.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(sig, &action, previous);
}

}  // namespace

ShutdownSignals::ShutdownSignals() {
  assert(!g_installed && "one ShutdownSignals at a time");
  g_installed = true;
  g_signal.store(0);
  install(SIGINT, &previous_int_);
  install(SIGTERM, &previous_term_);
}

ShutdownSignals::~ShutdownSignals() {
  sigaction(SIGINT, &previous_int_, nullptr);
  sigaction(SIGTERM, &previous_term_, nullptr);
  g_installed = false;
}

bool ShutdownSignals::requested() const { return g_signal.load() != 0; }

int ShutdownSignals::signal_number() const { return g_signal.load(); }

}  // namespace shell
