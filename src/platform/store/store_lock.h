#pragma once
// One app per store: an exclusive advisory lock on the database file itself.
//
// The lock is taken on a descriptor of the file, so it belongs to the file whatever path
// reaches it (a symlink, a second name, a hard link), and no file beside it can be deleted or
// replaced to let a second app in. flock() locks belong to the open file description: a second
// opener is refused in another process and in this one alike, and the kernel releases the lock
// when the holder dies. On Linux they never meet SQLite's own POSIX record locks.
//
// The descriptor stays open until the store's connection is closed: closing any descriptor of
// the database earlier would drop the POSIX locks SQLite holds on it.

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/error_or.h"

namespace platform::store {

// Device and inode: which file a path named when it was opened.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

class StoreLock {
 public:
  // Opens the regular file at `path` and takes the lock without waiting. Fails of kind InUse
  // when another holder has it, else with why the file cannot be opened or locked, in the words
  // of a refusal: "cannot be read (...)", "is not a regular file".
  static ErrorOr<std::unique_ptr<StoreLock>> acquire(const std::string& path);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // The file the lock is on.
  const FileIdentity& identity() const { return identity_; }

 private:
  StoreLock(int fd, FileIdentity identity) : fd_(fd), identity_(identity) {}
  int fd_;
  FileIdentity identity_;
};

// The identity of the file `path` names now (through symlinks). Fails of kind NotFound when it
// names no file, else with the system's reason.
ErrorOr<FileIdentity> identity_of(const std::string& path);

// Holds an exclusive lock on a folder while a new store is built in it, so that two apps
// starting at once on a missing store do not both build one. Waits for a holder, which only
// holds it for the moments a creation takes.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace platform::store
