#include "shell/window/link_opener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/link_address.h"

namespace shell::window {

platform::ErrorOr<void> open_in_browser(const std::string& address, platform::Log& log) {
  if (!platform::is_link_address(address)) {
    const std::string why = address + " is not an http or https address";
    log.write("Link not opened: " + why);
    return platform::Error::of(platform::ErrorKind::Invalid, why);
  }
  // Prepared before the fork: the children only call fork, exec, write and _exit.
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  // The browser's starter reports a failed exec through this pipe; a started one closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    const std::string why = std::strerror(errno);
    log.write("Link not opened: " + why);
    return platform::Error{why};
  }
  const pid_t child = fork();
  if (child < 0) {
    const std::string why = std::strerror(errno);
    close(report[0]);
    close(report[1]);
    log.write("Link not opened: " + why);
    return platform::Error{why};
  }
  if (child == 0) {
    // The browser outlives this middle process, whose parent reaps it at once: no zombie.
    close(report[0]);
    if (fork() == 0) {
      execvp(argv[0], argv);
      const int e = errno;
      [[maybe_unused]] const ssize_t n = write(report[1], &e, sizeof e);
      _exit(127);
    }
    _exit(0);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int exec_errno = 0;
  ssize_t got = 0;
  while ((got = read(report[0], &exec_errno, sizeof exec_errno)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof exec_errno)) {
    const std::string why = std::string("xdg-open cannot be started: ") + std::strerror(exec_errno);
    log.write("Link not opened: " + address + ": " + why);
    return platform::Error::of(platform::ErrorKind::NotFound, why);
  }
  log.write("Opening " + address);
  return {};
}

Notice link_notice(const std::string& address, const platform::Error& why) {
  return {"Link", "The link cannot be opened",
          "The desktop's browser could not open " + address + " (" + why.message + "). Open it in a browser yourself."};
}

}  // namespace shell::window
