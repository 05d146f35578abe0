/*
 * Writes log lines to standard error or to an appended file.
 */
#include "platform/log.h"

#include <cstdio>

namespace platform {

void StderrSink::write(std::string_view line) {
  // A string_view need not end in a null character, so the length is passed as the precision.
  std::fprintf(stderr, "log: %.*s\n", static_cast<int>(line.size()), line.data());
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileSink::write(std::string_view line) {
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace platform
