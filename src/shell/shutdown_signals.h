#pragma once
// An orderly end on SIGINT and SIGTERM: the handlers only raise a flag, and the shell's loop,
// which checks it between frames, saves the store and returns from main.
//
// The handlers are installed with SA_RESETHAND, so a second signal ends the process at once as
// it would without them: a user whose app hangs while ending can still stop it.

#include <csignal>

namespace shell {

class ShutdownSignals {
 public:
  // Installs the handlers; at most one object at a time. The destructor puts back the
  // handlers that were there before.
  ShutdownSignals();
  ~ShutdownSignals();
  // The handlers and the flag are process-wide; a copy would restore them twice.
  ShutdownSignals(const ShutdownSignals&) = delete;
  ShutdownSignals& operator=(const ShutdownSignals&) = delete;

  // True once SIGINT or SIGTERM arrived.
  bool requested() const;
  // The signal that arrived first, 0 before any.
  int signal_number() const;

 private:
  struct sigaction previous_int_ {};
  struct sigaction previous_term_ {};
};

}  // namespace shell
