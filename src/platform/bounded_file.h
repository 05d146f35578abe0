#pragma once
// Whole-file reads of the app's own inputs (screen files, scenario scripts) with a size limit:
// only a regular file or a stream is read, and never more than the limit, so that a device
// (/dev/zero), a FIFO or a huge file is refused instead of filling memory or hanging.

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/error_or.h"

namespace platform {

inline constexpr std::size_t kMaxInputFileBytes = 4 * 1024 * 1024;

// The text of the regular file at `path`; the error says why not in a few words ("it is a
// folder", "it is not a regular file", "it is larger than 4 MiB", the system's reason).
ErrorOr<std::string> read_bounded_file(const std::string& path, std::size_t limit = kMaxInputFileBytes);

// Everything `in` gives up to its end (standard input, a pipe); an error when that is over the
// limit (then no more than the limit and one 64 KiB chunk has been read) or a read fails.
ErrorOr<std::string> read_bounded_stream(std::FILE* in, std::size_t limit = kMaxInputFileBytes);

}  // namespace platform
