#include "shell/local_partners.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace shell {

namespace {

constexpr int kDefaultPort = 8443;
constexpr int kStartTimeoutMs = 10000;
constexpr int kExitStateBusy = 75;  // qzt-partners: another one held the state folder too long

bool is_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// qzt-partners beside the program when installed; in a build tree, in tools/partners.
std::string find_partners(const std::string& program_folder) {
  if (program_folder.empty()) return {};
  for (const char* relative : {"/qzt-partners", "/../../tools/partners/qzt-partners"}) {
    const std::string path = program_folder + relative;
    // access alone would also accept a directory, whose execute bit means it can be entered.
    if (is_file(path) && ::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

std::string line_value(const std::string& lines, const std::string& prefix) {
  std::size_t at = 0;
  while (at < lines.size()) {
    // Only finished lines count. "ca: /tmp/x" without its line break yields nothing yet, so a
    // value cut off by a partial read is never returned.
    const std::size_t end = lines.find('\n', at);
    if (end == std::string::npos) break;
    if (lines.compare(at, prefix.size(), prefix) == 0)
      return lines.substr(at + prefix.size(), end - at - prefix.size());
    at = end + 1;
  }
  return {};
}

}  // namespace

bool loopback_port_listens(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

LocalPartners::~LocalPartners() {
  // Closing its input tells the child to stop, and SIGTERM follows for one that does not react.
  // The wait then reaps it, so destruction blocks until the child has ended.
  if (stdin_fd_ >= 0) ::close(stdin_fd_);
  if (stdout_fd_ >= 0) ::close(stdout_fd_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    // A signal can interrupt the wait; giving up then would leave a zombie process.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

std::string LocalPartners::arrange(Settings& settings, const std::string& program_folder,
                                   const std::string& state_folder) {
  // One address changed from the default is enough to leave both untouched.
  if (settings.content_base != kDefaultBase || settings.relay_base != kDefaultBase) return {};
  // A server at the default address is used when the app has a CA to trust it by: one given, or
  // the one qzt-partners keeps in its default state folder. Anything else there (another
  // user's server, another program) would only fail the documents; a server of our own does not.
  const std::string ca = state_folder.empty() ? std::string() : state_folder + "/partners/ca.pem";
  const bool have_ca = !settings.ca_file.empty() || (!ca.empty() && is_file(ca));
  // Without a CA the port is not even probed. A CA file already given is kept; otherwise the one
  // from the state folder is filled in.
  if (have_ca && loopback_port_listens(kDefaultPort)) {
    if (!settings.ca_file.empty()) return "partner server: using the one at " + std::string(kDefaultBase);
    settings.ca_file = ca;
    return "partner server: using the one at " + std::string(kDefaultBase) + ", trusting " + ca;
  }
  const std::string program = find_partners(program_folder);
  if (program.empty())
    return "partner server: nothing listens at " + std::string(kDefaultBase) +
           " and qzt-partners was not found beside " + program_folder;
  return start_server(program, settings);
}

std::string LocalPartners::start_server(const std::string& program, Settings& settings) {
  bool busy = false;
  std::string note = start_once(program, settings, busy);
  if (busy) note = start_once(program, settings, busy);  // the other one is done by now, as a rule
  if (busy)
    return "partner server: " + program +
           " found its state folder busy (another qzt-partners making its "
           "certificates there); try again";
  return note;
}

std::string LocalPartners::start_once(const std::string& program, Settings& settings, bool& busy) {
  busy = false;
  int to_child[2], from_child[2];
  if (::pipe2(to_child, O_CLOEXEC) != 0) return "partner server: " + std::string(std::strerror(errno));
  if (::pipe2(from_child, O_CLOEXEC) != 0) {
    ::close(to_child[0]);
    ::close(to_child[1]);
    return "partner server: " + std::string(std::strerror(errno));
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) ::close(fd);
    return "partner server: cannot start " + program + ": " + std::strerror(errno);
  }
  if (pid == 0) {
    // In the child only async-signal-safe calls until exec.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(to_child[0], STDIN_FILENO);
    ::dup2(from_child[1], STDOUT_FILENO);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    const char* argv[] = {"qzt-partners", "--port", "0", "--quiet", "--exit-with-stdin", nullptr};
    ::execv(program.c_str(), const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  pid_ = pid;
  stdin_fd_ = to_child[1];

  // Read its first lines until it says where it listens.
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  std::string base;
  bool ended = false;
  while (base.empty()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{from_child[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    const ssize_t n = ::read(from_child[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
      break;
    }
    out.append(buffer, static_cast<std::size_t>(n));
    base = line_value(out, "listening on ");
  }
  if (ended && base.empty()) {  // it exited: reaped here, so that it may be started again
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    busy = WIFEXITED(status) && WEXITSTATUS(status) == kExitStateBusy;
    pid_ = -1;
    ::close(stdin_fd_);
    stdin_fd_ = -1;
    ::close(from_child[0]);
    return "partner server: " + program + " did not start listening";
  }
  // Kept open, unread, so that a later line it might print cannot end it with SIGPIPE.
  stdout_fd_ = from_child[0];
  if (base.empty()) return "partner server: " + program + " did not start listening";
  settings.content_base = base;
  settings.relay_base = base;
  const std::string ca = line_value(out, "ca: ");
  if (!ca.empty()) settings.ca_file = ca;
  return "partner server: started " + program + " at " + base + (ca.empty() ? "" : ", trusting " + ca);
}

}  // namespace shell
