#include "platform/store/store_examine.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/folders.h"
#include "platform/store/sqlite_handle.h"
#include "platform/store/store_vfs.h"

namespace platform::store {

namespace {

std::string os_problem(const std::string& what, int err) { return what + " (" + std::strerror(err) + ")"; }

ErrorOr<std::string> read_head(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{os_problem("cannot be read", errno)};
  char buf[100];
  ssize_t got;
  do {
    got = ::read(fd, buf, sizeof buf);
  } while (got < 0 && errno == EINTR);
  const int err = errno;
  ::close(fd);
  if (got < 0) return Error{os_problem("cannot be read", err)};
  return std::string(buf, static_cast<std::size_t>(got));
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The path with every symlink followed, as SQLite names the WAL after it; the path itself when
// that cannot be worked out.
std::string resolved(const std::string& path) {
  std::string real = path;
  if (char* full = ::realpath(path.c_str(), nullptr)) {
    real = full;
    std::free(full);
  }
  return real;
}

// A URI, so that the path may hold '?', '#' or '%' and still name the file.
std::string file_uri(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) != 0 || std::strchr("/._-~", c) != nullptr) {
      uri += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      uri += buf;
    }
  }
  return uri + query;
}

// Reads through a read-only connection: opening the file for writing could change it (a journal
// mode switch, a WAL checkpoint) before we know it is ours. Without a WAL beside it the file
// holds every value, and "immutable" keeps SQLite from creating a WAL and its index.
ErrorOr<PrefMap> read_file(const std::string& path) {
  // The WAL sits beside the file a symlinked path leads to.
  const char* query = exists(resolved(path) + "-wal") ? "" : "?immutable=1";
  sqlite3* raw = nullptr;
  vfs::clear_last_failure();
  const int rc =
      sqlite3_open_v2(file_uri(path, query).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs::name());
  Connection db(raw);
  if (rc != SQLITE_OK) return Error{"cannot be read: " + describe_error(raw, vfs::last_failure())};
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  return read_contents(raw);
}

}  // namespace

ErrorOr<PrefMap> examine_store_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Error{os_problem("cannot be read", errno)};
  if (!S_ISREG(st.st_mode)) return Error::of(ErrorKind::Invalid, "is not a regular file");
  const std::string head = TRY(read_head(path));
  TRY(check_file_header(head, static_cast<std::uint64_t>(st.st_size)));
  return read_file(path);
}

ErrorOr<void> check_writable(const std::string& path) {
  // SQLite makes its WAL and index beside the file the path leads to; a symlink there would
  // be followed, and whatever it points at written.
  const std::string real = resolved(path);
  for (const char* suffix : {"-wal", "-shm"}) {
    struct stat st {};
    if (::lstat((real + suffix).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      return Error{"its " + real + suffix + " is a symbolic link, which the store does not follow"};
    }
  }
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return Error{os_problem("the file is not writable", errno)};
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string beside = real + suffix;
    if (exists(beside) && ::faccessat(AT_FDCWD, beside.c_str(), W_OK, AT_EACCESS) != 0) {
      return Error{os_problem("its " + beside + " is not writable", errno)};
    }
  }
  const bool needs_new_files = !exists(real + "-wal") || !exists(real + "-shm");
  const std::string folder = parent_folder(real);
  if (needs_new_files && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return Error{os_problem("its folder is not writable", errno)};
  }
  return {};
}

}  // namespace platform::store
