#pragma once
// One window per store: a second start of the app finds the store in use. Rather than end with
// a line on a terminal that a desktop start does not show, it asks the running window to come
// to the front. The running window listens on a local socket named after its store file
// (Linux's abstract namespace: nothing on disk, gone with the process); the second start
// connects and sends one byte.

#include <string>

namespace shell::window {

class RaiseListener {
 public:
  // Listens for the store file at `store_path`; does nothing when the socket cannot be made.
  explicit RaiseListener(const std::string& store_path);
  ~RaiseListener();
  RaiseListener(const RaiseListener&) = delete;  // owns the socket
  RaiseListener& operator=(const RaiseListener&) = delete;

  bool listening() const { return fd_ >= 0; }
  // True when a start asked since the last call. Never blocks.
  bool take_request();

 private:
  int fd_ = -1;
};

// Asks the window of the store at `store_path` to come to the front; false when none listens.
bool ask_running_window_to_raise(const std::string& store_path);

}  // namespace shell::window
