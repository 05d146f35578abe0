#include "shell/window/raise_request.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace shell::window {

namespace {

// "\0qzt-miner-raise-" and a hash of the store's absolute path: a path may be longer than a
// socket's name can be.
socklen_t socket_name(const std::string& store_path, sockaddr_un& address) {
  std::error_code ec;
  std::string path = std::filesystem::weakly_canonical(store_path, ec).string();
  if (ec || path.empty()) path = store_path;
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
  char name[64];
  const int n = std::snprintf(name, sizeof name, "qzt-miner-raise-%u-%016llx", static_cast<unsigned>(::getuid()),
                              static_cast<unsigned long long>(hash));
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name, static_cast<std::size_t>(n));
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(n));
}

}  // namespace

RaiseListener::RaiseListener(const std::string& store_path) {
  sockaddr_un address{};
  const socklen_t length = socket_name(store_path, address);
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd_, 4) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RaiseListener::~RaiseListener() {
  if (fd_ >= 0) ::close(fd_);
}

bool RaiseListener::take_request() {
  if (fd_ < 0) return false;
  // Asked after every frame: a poll that finds no one waiting is far cheaper than an accept that
  // fails (which makes and drops a socket file each time).
  pollfd waiting{fd_, POLLIN, 0};
  if (::poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0) return false;
  bool asked = false;
  for (;;) {
    const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) break;  // EAGAIN: no one (else) is asking
    asked = true;
    ::close(peer);
  }
  return asked;
}

bool ask_running_window_to_raise(const std::string& store_path) {
  sockaddr_un address{};
  const socklen_t length = socket_name(store_path, address);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return ok;
}

}  // namespace shell::window
