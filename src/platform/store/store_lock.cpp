#include "platform/store/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::store {

namespace {

int flock_retrying(int fd, int operation) {
  int rc;
  do {
    rc = ::flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

std::string os_problem(const std::string& what, int err) { return what + " (" + std::strerror(err) + ")"; }

}  // namespace

ErrorOr<std::unique_ptr<StoreLock>> StoreLock::acquire(const std::string& path) {
  // Non-blocking, so that a FIFO at the path is refused instead of waited on; close-on-exec, so
  // that a program the app starts cannot keep the store locked after the app ends.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Error{os_problem("cannot be read", errno)};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return Error{os_problem("cannot be read", err)};
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error::of(ErrorKind::Invalid, "is not a regular file");
  }
  if (flock_retrying(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Error::of(ErrorKind::InUse, "is locked by another holder");
    return Error{os_problem("cannot be locked", err)};
  }
  return std::unique_ptr<StoreLock>(new StoreLock(fd, FileIdentity{st.st_dev, st.st_ino}));
}

StoreLock::~StoreLock() { ::close(fd_); }

ErrorOr<FileIdentity> identity_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    return Error::of(err == ENOENT ? ErrorKind::NotFound : ErrorKind::Failed, os_problem("cannot be examined", err));
  }
  return FileIdentity{st.st_dev, st.st_ino};
}

FolderLock::FolderLock(const std::string& folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder we may not read is still one we may create in; the creation's own checks
  // (a new name, never over an existing file) then keep two creators apart.
  if (fd_ >= 0 && flock_retrying(fd_, LOCK_EX) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform::store
