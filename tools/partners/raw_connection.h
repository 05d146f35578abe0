#pragma once
// A plain TCP connection to a local partner for tests that speak bytes rather than HTTP: a
// peer that sends too much, too slowly or from another loopback address. Every wait has a
// deadline, so a server that never answers fails the test instead of hanging it.

#include <chrono>
#include <string>
#include <string_view>

namespace partners::testing {

class RawConnection {
 public:
  // Connects to 127.0.0.1:port from `source` (any address of 127.0.0.0/8; 127.0.0.1 by default).
  explicit RawConnection(int port, const std::string& source = "127.0.0.1");
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Sends all of `bytes` unless the server stops taking them before `within` has passed (it
  // closed, or it reads no more); false then.
  bool send(std::string_view bytes, std::chrono::milliseconds within = std::chrono::seconds(10));
  // Reads what arrives until the server closes or `within` has passed; `closed()` tells which.
  std::string read_all(std::chrono::milliseconds within = std::chrono::seconds(10));
  // Whether the server has closed (or reset) the connection, waiting at most `within` for it.
  bool closed_by_server(std::chrono::milliseconds within);
  bool closed() const { return closed_; }

 private:
  int fd_ = -1;
  bool closed_ = false;
};

// The status of an HTTP answer ("HTTP/1.1 431 ..." gives 431), 0 when there is none.
int answer_status(std::string_view answer);
// The value of `name` among an answer's headers (case-insensitive name), empty when absent.
std::string answer_header(std::string_view answer, std::string_view name);

}  // namespace partners::testing
