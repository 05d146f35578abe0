/*
 * Both sinks escape a line before ending it with a newline. StderrSink only borrows its stream,
 * while FileSink closes the one it opened.
 */
#include "platform/log.h"

#include <cstdio>

#include "platform/text/escaped_text.h"

namespace platform {

void StderrSink::write(std::string_view line) {
  const std::string escaped = text::escape_text(line);
  std::fprintf(to_, "log: %.*s\n", static_cast<int>(escaped.size()), escaped.data());
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileSink::write(std::string_view line) {
  // After a failed open each line is dropped silently; ok() reveals it.
  if (file_ == nullptr) return;
  const std::string escaped = text::escape_text(line);
  std::fwrite(escaped.data(), 1, escaped.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace platform
