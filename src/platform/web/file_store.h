#pragma once
// The durable store of the web build's headless runs under Node: the values in one file,
// replaced whole at each save (written beside it, flushed, then renamed over it), so the file
// always holds the last completed save. A file that is not one of ours is refused, untouched.

#include <memory>
#include <string>

#include "platform/error_or.h"
#include "platform/prefs.h"

namespace platform::web {

class FileStore final : public PrefStore {
 public:
  // Fails when the file exists and cannot be read, or (kind Invalid) is not a store of ours.
  static ErrorOr<std::unique_ptr<FileStore>> open(const std::string& path);

 private:
  explicit FileStore(std::string path) : PrefStore(path), path_(std::move(path)) {}
  // Writes every value, whichever changed.
  ErrorOr<void> write_changes(const Keys& changed) override;

  std::string path_;
};

}  // namespace platform::web
