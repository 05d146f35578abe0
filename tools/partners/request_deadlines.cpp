/*
 * Owns one heap record for each open connection. The pointer from opened() is the caller's handle
 * until closed() deletes it; it must not be used after that.
 */
#include "request_deadlines.h"

#include <sys/socket.h>

namespace partners {

RequestDeadlines::~RequestDeadlines() {
  for (Connection* connection : open_) delete connection;
}

RequestDeadlines::Connection* RequestDeadlines::opened(int fd, Clock::time_point now) {
  auto* connection = new Connection{fd, now};
  open_.insert(connection);
  return connection;
}

void RequestDeadlines::closed(Connection* connection) {
  open_.erase(connection);
  delete connection;
}

void RequestDeadlines::answered(Connection* connection, Clock::time_point now) {
  connection->answering = false;
  connection->began = now;
}

int RequestDeadlines::cut_overdue(Clock::time_point now) {
  int cut = 0;
  for (Connection* connection : open_) {
    if (connection->answering || connection->cut || now - connection->began <= deadline_) continue;
    connection->cut = true;
    // Shut down but not closed: the descriptor's number stays taken until its owner closes it. The
    // record stays in the set too, marked so that it is not cut again.
    if (connection->fd >= 0) shutdown(connection->fd, SHUT_RDWR);
    ++cut;
  }
  return cut;
}

}  // namespace partners
