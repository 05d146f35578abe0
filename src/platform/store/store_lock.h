#pragma once
// One app per store: an exclusive advisory lock on a file beside the database.
//
// The lock sits on its own file, not on the database: closing any descriptor of the database
// would drop SQLite's own POSIX locks on it. flock() locks belong to the open file, so a second
// opener is refused in another process and in this one alike, and the kernel releases the lock
// when the holder dies.

#include <memory>
#include <string>

namespace platform::store {

class StoreLock {
 public:
  // Takes the lock on `lock_path` (created 0600 when missing) without waiting. Null when it
  // is held elsewhere (`in_use` set) or cannot be taken (`error` says why).
  static std::unique_ptr<StoreLock> acquire(const std::string& lock_path, bool& in_use,
                                            std::string& error);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  explicit StoreLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace platform::store
