#include "platform/store/store_create.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/folders.h"
#include "platform/store/sqlite_handle.h"
#include "platform/store/store_schema.h"
#include "platform/store/store_vfs.h"

namespace platform::store {

namespace {

void remove_with_journals(const std::string& file) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((file + suffix).c_str());
}

bool sync_path(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string os_error(const std::string& what) { return what + ": " + std::strerror(errno); }

ErrorOr<void> build_schema(const std::string& temp) {
  sqlite3* raw = nullptr;
  vfs::clear_last_failure();
  const int rc = sqlite3_open_v2(temp.c_str(), &raw, SQLITE_OPEN_READWRITE, vfs::name());
  Connection db(raw);
  const std::string schema = std::string("PRAGMA synchronous = FULL; BEGIN; ") + kCreateSchemaSql +
                             " PRAGMA application_id = " + std::to_string(kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(kStoreVersion) +
                             "; COMMIT; PRAGMA journal_mode = WAL;";
  if (rc != SQLITE_OK || !exec(raw, schema.c_str()))
    return Error{"cannot create " + temp + ": " + describe_error(raw, vfs::last_failure())};
  // Closing checkpoints the WAL into the file, so the file alone is the whole store.
  if (sqlite3_close(db.release()) != SQLITE_OK) return Error{"cannot create " + temp + ": closing failed"};
  return {};
}

}  // namespace

ErrorOr<void> create_store_file(const std::string& path) {
  std::string error;
  const std::string temp = path + ".new";
  // Left by a creation that died; it never was the store, and the lock we hold says no one
  // else is building it.
  remove_with_journals(temp);
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = os_error("cannot create " + temp);
    return Error{error};
  }
  ::close(fd);
  if (auto built = build_schema(temp); !built) {
    remove_with_journals(temp);
    return built;
  }
  if (!sync_path(temp, O_RDONLY)) {
    error = os_error("cannot write " + temp);
    remove_with_journals(temp);
    return Error{error};
  }
  // Never over a file that appeared meanwhile: that one is not ours to replace.
  int rc = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) rc = ::link(temp.c_str(), path.c_str());
  if (rc != 0) {
    error = os_error("cannot put the new store in place at " + path);
    remove_with_journals(temp);
    return Error{error};
  }
  ::unlink(temp.c_str());
  // The rename is durable only once the folder is.
  if (!sync_path(parent_folder(path), O_RDONLY | O_DIRECTORY)) {
    error = os_error("cannot write folder " + parent_folder(path));
    return Error{error};
  }
  return {};
}

}  // namespace platform::store
