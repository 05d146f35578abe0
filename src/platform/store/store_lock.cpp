#include "platform/store/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::store {

std::unique_ptr<StoreLock> StoreLock::acquire(const std::string& lock_path, bool& in_use,
                                              std::string& error) {
  in_use = false;
  // Close-on-exec, so a program the app starts cannot keep the store locked after the app ends.
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    // A read-only folder or lock file still locks; the saves will report the read-only store.
    fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    error = "cannot open its lock file " + lock_path + ": " + std::strerror(errno);
    return nullptr;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      in_use = true;
    } else {
      error = "cannot lock " + lock_path + ": " + std::strerror(err);
    }
    return nullptr;
  }
  return std::unique_ptr<StoreLock>(new StoreLock(fd));
}

StoreLock::~StoreLock() { ::close(fd_); }

}  // namespace platform::store
