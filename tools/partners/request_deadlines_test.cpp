/*
 * Runs the deadlines over real socket pairs with made-up times, and looks from the peer's end
 * whether a connection was really shut down.
 */
#include "request_deadlines.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace partners {
namespace {

using namespace std::chrono_literals;
using Clock = RequestDeadlines::Clock;

// A connected pair of sockets: the server's end, and the peer's, which sees the cut as its end.
struct Pair {
  Pair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds); }
  ~Pair() {
    close(fds[0]);
    close(fds[1]);
  }
  // read() gives 0 at the end of the stream. While the pair is open and silent it gives -1 at
  // once, because the sockets do not block.
  bool peer_sees_end() const {
    char byte;
    return read(fds[1], &byte, 1) == 0;
  }
  int fds[2] = {-1, -1};
};

TEST(RequestDeadlines, AnOverdueRequestIsCutAndAnAnsweredOneIsNot) {
  RequestDeadlines deadlines(2s);
  const Clock::time_point start{};
  Pair slow, answered, kept_alive;
  RequestDeadlines::Connection* a = deadlines.opened(slow.fds[0], start);
  RequestDeadlines::Connection* b = deadlines.opened(answered.fds[0], start);
  RequestDeadlines::Connection* c = deadlines.opened(kept_alive.fds[0], start);
  RequestDeadlines::answering(b);
  RequestDeadlines::answered(c, start + 1500ms);  // its next request began then

  EXPECT_EQ(deadlines.cut_overdue(start + 2s), 0) << "at the deadline itself, not yet";
  EXPECT_EQ(deadlines.cut_overdue(start + 2001ms), 1);
  EXPECT_TRUE(a->cut);
  EXPECT_TRUE(slow.peer_sees_end());
  EXPECT_FALSE(answered.peer_sees_end());
  EXPECT_FALSE(kept_alive.peer_sees_end());
  // c began again at 1500 ms, so it is 2001 ms old here. a is overdue as well, but already cut and
  // not counted twice.
  EXPECT_EQ(deadlines.cut_overdue(start + 3501ms), 1) << "the kept-alive one, 2 s after its answer";
  EXPECT_TRUE(kept_alive.peer_sees_end());
  EXPECT_EQ(deadlines.cut_overdue(start + 1h), 0) << "each is cut once; the answering one never";
  // b and c are left to the destructor of `deadlines`, which runs after the pairs have closed
  // their sockets and only frees the records.
  deadlines.closed(a);
}

}  // namespace
}  // namespace partners
