#pragma once
// A file or folder made read-only for this process, whoever runs it: by its mode, and for root,
// whom modes do not stop, by the immutable flag as well. Writable again by lift(), or when the
// object goes. The store's save failure tests and the fault tests of the real app share it.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/error_or.h"

namespace platform::testing {

class ReadOnlyPath {
 public:
  ReadOnlyPath() = default;
  ~ReadOnlyPath() { lift(); }
  // Making it writable belongs to this object; a copy would do it twice.
  ReadOnlyPath(const ReadOnlyPath&) = delete;
  ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

  // Gives `path` the mode `read_only` (0400 for a file, 0500 for a folder); lift() gives it back
  // `writable`. Fails where neither the mode nor the flag stops this process writing it.
  ErrorOr<void> make(const std::string& path, mode_t read_only, mode_t writable) {
    path_ = path;
    writable_mode_ = writable;
    ::chmod(path_.c_str(), read_only);
    if (!can_write()) {
      reason_ = "Permission denied";
      return {};
    }
    immutable_ = set_immutable(true);
    if (!immutable_ || can_write()) return Error{"cannot make " + path_ + " read-only for this user"};
    reason_ = "Operation not permitted";
    return {};
  }

  // What a write meets: "Permission denied" (the mode) or "Operation not permitted" (the flag).
  const std::string& reason() const { return reason_; }

  void lift() {
    if (path_.empty()) return;
    if (immutable_) immutable_ = !set_immutable(false);
    ::chmod(path_.c_str(), writable_mode_);
  }

 private:
  bool can_write() const { return ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) == 0; }
  bool set_immutable(bool on) const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
  }

  std::string path_;
  mode_t writable_mode_ = 0600;
  std::string reason_;
  bool immutable_ = false;
};

}  // namespace platform::testing
