/*
 * Reads a whole file or stream into a string while holding its size to a limit. The file reader
 * opens the path first and examines the open descriptor, so its checks and reads concern the same
 * file. The stream reader has no size to ask for and checks the running total after each chunk.
 */
#include "platform/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

std::string too_large(std::size_t limit) {
  // A limit of 4194304 reads as 4 MiB; 1000 is no whole number of MiB and reads as 1000 bytes.
  if (limit % (1024 * 1024) == 0) return "it is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB";
  return "it is larger than " + std::to_string(limit) + " bytes";
}

}  // namespace

ErrorOr<std::string> read_bounded_file(const std::string& path, std::size_t limit) {
  // Non-blocking, so that opening a FIFO does not wait for a writer; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Error::of(errno == ENOENT ? ErrorKind::NotFound : ErrorKind::Failed, std::strerror(errno));
  struct stat st {};
  ErrorOr<std::string> text = Error{};
  if (::fstat(fd, &st) != 0) {
    text = Error{std::strerror(errno)};
  } else if (S_ISDIR(st.st_mode)) {
    text = Error::of(ErrorKind::Invalid, "it is a folder");
  } else if (!S_ISREG(st.st_mode)) {
    text = Error::of(ErrorKind::Invalid, "it is not a regular file");
  } else if (static_cast<std::uint64_t>(st.st_size) > limit) {
    text = Error::of(ErrorKind::TooLarge, too_large(limit));
  } else {
    // The file may grow while it is read: read at most one byte past the limit.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t have = 0;
    int read_error = 0;
    for (;;) {
      // The spare byte lets an unchanged file end on a zero read without growing the buffer. With
      // a limit of 10 and a file growing from 6 bytes, the buffer goes from 7 to 11, and filling
      // all 11 proves the excess.
      if (have == bytes.size()) {
        if (bytes.size() > limit) break;
        bytes.resize(std::min(bytes.size() * 2, limit + 1));
      }
      const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        read_error = errno;
        break;
      }
      if (got == 0) break;
      have += static_cast<std::size_t>(got);
    }
    if (read_error != 0) {
      text = Error{std::strerror(read_error)};
    } else if (have > limit) {
      text = Error::of(ErrorKind::TooLarge, too_large(limit));
    } else {
      // Cuts the unused tail, which is longer than the spare byte if the file shrank after fstat.
      bytes.resize(have);
      text = std::move(bytes);
    }
  }
  ::close(fd);
  return text;
}

ErrorOr<std::string> read_bounded_stream(std::FILE* in, std::size_t limit) {
  std::string text;
  char chunk[64 * 1024];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, in);
    text.append(chunk, got);
    if (text.size() > limit) return Error::of(ErrorKind::TooLarge, too_large(limit));
    // A short count means the end or an error; ferror below tells which, and an error discards the
    // partial text.
    if (got < sizeof chunk) break;
  }
  if (std::ferror(in)) return Error{"read error"};
  return text;
}

}  // namespace platform
