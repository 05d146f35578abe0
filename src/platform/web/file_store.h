#pragma once
// The durable store of the web build's headless runs under Node: the values in one file,
// replaced whole at each save (written beside it, flushed, then renamed over it), so the file
// always holds the last completed save. A file that is not one of ours is refused, untouched.

#include <memory>
#include <set>
#include <string>

#include "platform/log.h"
#include "platform/prefs.h"

namespace platform::web {

class FileStore final : public MapPrefStore {
 public:
  // Null with `error` set when the file exists and cannot be read or is not a store of ours.
  static std::unique_ptr<FileStore> open(const std::string& path, std::string& error);

  SaveResult save() override;
  const PrefValue* find_saved(std::string_view key) const override;
  void set_log(Log* log) { log_ = log; }

 private:
  explicit FileStore(std::string path) : path_(std::move(path)) {}
  void changed(std::string_view key) override { dirty_.emplace(key); }
  bool write(std::string& error) const;

  std::string path_;
  Map saved_;
  std::set<std::string, std::less<>> dirty_;
  Log* log_ = nullptr;
};

}  // namespace platform::web
