#pragma once
// The relay's record of the notices it received: one JSON line each, appended to a file that
// stops growing at a cap.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http.h"

namespace partners {

class NoticeLog {
 public:
  enum class Appended { Yes, Full, Failed };

  NoticeLog(std::filesystem::path path, std::uintmax_t cap_bytes) : path_(std::move(path)), cap_(cap_bytes) {}

  // Appends {"fields": [[name, value], ...], "form": "...", "received": "<UTC time>"} as one
  // line, fields in the order received. "fields" is text: bytes that are not UTF-8 show as
  // U+FFFD there. "form" holds the same fields form-encoded (percent escapes), from which their
  // exact bytes come back. Full when the line would take the file past its cap (nothing is
  // written then); Failed when it could not be written.
  Appended append(const std::vector<platform::FormField>& fields, std::chrono::system_clock::time_point received);

  const std::filesystem::path& path() const { return path_; }
  std::uintmax_t cap() const { return cap_; }

 private:
  std::filesystem::path path_;
  std::uintmax_t cap_;
  std::mutex mutex_;
};

// "2026-01-02T03:04:05.678Z"
std::string utc_timestamp(std::chrono::system_clock::time_point time);

}  // namespace partners
