/*
 * Opens a non-blocking TCP socket to loopback and drives it with poll(), so that sending and
 * reading can both give up at a deadline. A failed connect leaves no descriptor, and the other
 * calls then return at once. The end of the stream, once seen by read_all(), is remembered for
 * closed(). Two free functions pick the status and single headers out of the text that was read.
 */
#include "raw_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace partners::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll() takes a negative timeout as "wait for ever". Less than a
// millisecond left counts as 0.
int millis_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

RawConnection::RawConnection(int port, const std::string& source) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding before connecting sets the address the server sees; the port stays 0, so the system
  // picks one. The socket still blocks here, so connect() gives a final result instead of
  // EINPROGRESS.
  if (inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // Set only after every step has worked: connected() depends on it, and the destructor closes
  // nothing otherwise.
  fd_ = fd;
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(std::string_view bytes, std::chrono::milliseconds within) {
  const auto deadline = Clock::now() + within;
  while (fd_ >= 0 && !bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE and
    // could end the test process.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // EAGAIN means the send buffer is full, so the loop waits below until the socket takes bytes
    // again.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, millis_left(deadline)) <= 0 || (p.revents & (POLLERR | POLLHUP)) != 0) return false;
  }
  return fd_ >= 0;
}

std::string RawConnection::read_all(std::chrono::milliseconds within) {
  std::string text;
  const auto deadline = Clock::now() + within;
  while (fd_ >= 0 && !closed_) {
    char chunk[16384];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n > 0) {
      text.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    // 0 is an orderly end and other errors, such as a reset, count as closed too; the text read so
    // far is still returned.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      closed_ = true;
      break;
    }
    pollfd p{fd_, POLLIN, 0};
    // Hang-up flags need no check here: the next recv() hands over what is left and then reports
    // the end.
    if (::poll(&p, 1, millis_left(deadline)) <= 0) break;
  }
  return text;
}

bool RawConnection::closed_by_server(std::chrono::milliseconds within) {
  // The text is dropped, but it must be read: the end shows only after the bytes before it.
  read_all(within);
  return closed_;
}

int answer_status(std::string_view answer) {
  // In "HTTP/1.1 431" the version takes 8 characters and a space follows, so the status is at 9 to
  // 11 and 12 characters are the least.
  if (!answer.starts_with("HTTP/1.") || answer.size() < 12) return 0;
  return std::atoi(std::string(answer.substr(9, 3)).c_str());
}

std::string answer_header(std::string_view answer, std::string_view name) {
  const std::size_t end = answer.find("\r\n\r\n");
  std::string_view headers = answer.substr(0, end);
  // Starting at the first line break skips the status line; each `at` points to the break before a
  // header.
  for (std::size_t at = headers.find("\r\n"); at != std::string_view::npos;) {
    const std::size_t next = headers.find("\r\n", at + 2);
    const std::string_view line = headers.substr(at + 2, next == std::string_view::npos ? next : next - at - 2);
    at = next;
    const std::size_t colon = line.find(':');
    // Comparing the length first keeps the loop below inside both strings, and passes over a line
    // without a colon.
    if (colon != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < colon && same; ++i)
      same = std::tolower(static_cast<unsigned char>(line[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (!same) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    return std::string(value);
  }
  return {};
}

}  // namespace partners::testing
