#pragma once
// The local partner server for a window started from the desktop: with both base addresses at
// their local default, the app needs qzt-partners running on loopback and must trust its CA,
// which is what the run command arranges by hand. A server listening at the default address is
// used when the app has a CA for it (a CA file given, or the one qzt-partners keeps in its
// default state folder, which it then trusts). Otherwise the window starts qzt-partners from
// beside its own program on a free port, points both base addresses at it and trusts its CA.
//
// The server started here ends with the app: it stops when its standard input, a pipe held only
// by this process, closes, which also happens when the app is killed.

#include <sys/types.h>

#include <optional>
#include <string>

#include "shell/settings.h"

namespace shell {

class LocalPartners {
 public:
  LocalPartners() = default;
  ~LocalPartners();
  LocalPartners(const LocalPartners&) = delete;  // owns the child process and its pipe
  LocalPartners& operator=(const LocalPartners&) = delete;

  // Adjusts `settings` as described above. Returns a message for the log (what was done, or why
  // nothing could be), empty when the base addresses are not the local default.
  std::string arrange(Settings& settings, const std::string& program_folder, const std::string& state_folder);
  bool started() const { return pid_ > 0; }
  // Starts `program` (a qzt-partners) on a free loopback port and points `settings` at it; on
  // failure `settings` stay as they were. Returns what was done or why it failed. A server that
  // found its state folder busy (another one making its certificates there) is started once more.
  std::string start_server(const std::string& program, Settings& settings);

 private:
  std::string start_once(const std::string& program, Settings& settings, bool& busy);

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
};

// Whether a TCP connection to 127.0.0.1:port is accepted now.
bool loopback_port_listens(int port);

}  // namespace shell
