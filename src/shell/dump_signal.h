#pragma once
// SIGUSR1 asks a running window for its dump now, not only at the end: a script that drives the
// window with real input waits on the dump for each step's result instead of sleeping and hoping.
// The handler only raises a flag; the window writes the dump after its next frame.

#include <csignal>

namespace shell {

class DumpSignal {
 public:
  // Installs the handler; at most one object at a time. The destructor puts back the one before.
  DumpSignal();
  ~DumpSignal();
  DumpSignal(const DumpSignal&) = delete;
  DumpSignal& operator=(const DumpSignal&) = delete;

  // True once for each time SIGUSR1 arrived since the last call (signals in between count once).
  bool take();

 private:
  struct sigaction previous_ {};
};

}  // namespace shell
