#pragma once
// The relay's record of the notices it received: one JSON line each, appended to a file.

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http.h"

namespace partners {

class NoticeLog {
 public:
  explicit NoticeLog(std::filesystem::path path) : path_(std::move(path)) {}

  // Appends {"fields": [[name, value], ...], "received": "<UTC time>"} as one line, fields in
  // the order received. Bytes that are not UTF-8 are written as U+FFFD. False when the line
  // could not be written.
  bool append(const std::vector<platform::FormField>& fields, std::chrono::system_clock::time_point received);

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::mutex mutex_;  // the relay answers on several threads
};

// "2026-01-02T03:04:05.678Z"
std::string utc_timestamp(std::chrono::system_clock::time_point time);

}  // namespace partners
