#pragma once
// A small file system of a test's own: a tmpfs mounted over a folder in a mount namespace of
// this process alone, so a full disk can be made and taken back without touching the machine.
// Unmounted when the object goes. Mounting needs the right to make a mount namespace; where the
// system gives none, mount() says so and the test skips.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/error_or.h"

namespace platform::testing {

class SmallFileSystem {
 public:
  SmallFileSystem() = default;
  ~SmallFileSystem() {
    if (!folder_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  // The mount belongs to this object; a copy would unmount it twice.
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  // Mounts a tmpfs of `size` ("256k", "2m") over `folder`, mode 0700.
  ErrorOr<void> mount(const std::string& folder, const std::string& size) {
    if (::unshare(CLONE_NEWNS) != 0) return Error{std::string("no mount namespace: ") + std::strerror(errno)};
    const std::string options = "size=" + size + ",mode=0700";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
      return Error{std::string("cannot mount a small file system: ") + std::strerror(errno)};
    folder_ = folder;
    return {};
  }

  // Grows (or shrinks) the mounted file system to `size`, keeping its files.
  ErrorOr<void> resize(const std::string& size) {
    const std::string options = "size=" + size;
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) != 0)
      return Error{std::string("cannot resize the small file system: ") + std::strerror(errno)};
    return {};
  }

  // Writes the file `name` in it until the disk is full, to the last byte.
  ErrorOr<void> fill(const std::string& name) {
    const std::string path = folder_ + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Error{std::string("cannot fill the disk: ") + std::strerror(errno)};
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    const int error = errno;
    ::close(fd);
    if (error != ENOSPC) return Error{std::string("filling stopped with ") + std::strerror(error)};
    return {};
  }

 private:
  std::string folder_;
};

}  // namespace platform::testing
