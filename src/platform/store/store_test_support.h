#pragma once
// What the store's tests share: a fresh folder per test and whole-file reads and writes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/store/sqlite_store.h"

namespace platform::store::testing {

// A new folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qzt-store-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Opens a store that the test needs, failing the test with the store's message otherwise.
inline std::unique_ptr<SqliteStore> open_store(const std::string& path) {
  std::string error;
  auto opened_store = SqliteStore::open(path);
  if (!opened_store) error = opened_store.error().message;
  std::unique_ptr<SqliteStore> store = opened_store ? std::move(opened_store).value() : nullptr;
  EXPECT_TRUE(store) << error;
  return store;
}

}  // namespace platform::store::testing
