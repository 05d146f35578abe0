#pragma once
// The deadline of every request: from a connection's accept, or from the end of the answer
// before, its request (TLS handshake included) must arrive whole within the deadline, or the
// connection is shut down. A per-read timeout alone would let a peer that sends a byte now and
// then hold a connection for ever.
//
// Used on the server's one thread, between the HTTP library's runs: a connection is taken out
// here when the library reports it closed, before its descriptor can be reused, so every
// descriptor here is still the connection's own.

#include <chrono>
#include <unordered_set>

namespace partners {

class RequestDeadlines {
 public:
  using Clock = std::chrono::steady_clock;
  struct Connection {
    int fd = -1;
    Clock::time_point began;
    bool answering = false;  // the whole request is in; its answer is being made or sent
    bool cut = false;        // shut down for its deadline
  };

  explicit RequestDeadlines(std::chrono::duration<double> deadline)
      : deadline_(std::chrono::duration_cast<Clock::duration>(deadline)) {}
  ~RequestDeadlines();
  RequestDeadlines(const RequestDeadlines&) = delete;
  RequestDeadlines& operator=(const RequestDeadlines&) = delete;

  Connection* opened(int fd, Clock::time_point now);
  void closed(Connection* connection);
  // The request is in whole: its deadline no longer applies.
  static void answering(Connection* connection) { connection->answering = true; }
  // The answer is done: the next request on the connection has its own deadline from now.
  static void answered(Connection* connection, Clock::time_point now);
  // Shuts down (both ways) every connection whose request is overdue; the library then sees it
  // end and closes it. Returns how many were cut now.
  int cut_overdue(Clock::time_point now);

 private:
  Clock::duration deadline_;
  std::unordered_set<Connection*> open_;
};

}  // namespace partners
