#include "shell/window/link_opener.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/link_address.h"

namespace shell::window {

void open_in_browser(const std::string& address, platform::Log& log) {
  if (!platform::is_link_address(address)) {
    log.write("Link not opened: " + address + " is not an http or https address");
    return;
  }
  // Prepared before the fork: the child only calls fork, exec and _exit.
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  const pid_t child = fork();
  if (child < 0) {
    log.write(std::string("Link not opened: ") + std::strerror(errno));
    return;
  }
  if (child == 0) {
    // The browser outlives this middle process, whose parent reaps it at once: no zombie.
    if (fork() == 0) {
      execvp(argv[0], argv);
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  log.write("Opening " + address);
}

}  // namespace shell::window
