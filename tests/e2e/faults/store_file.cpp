#include "store_file.h"

#include <sqlite3.h>

namespace faults {

namespace {

struct ReadOnly {
  sqlite3* db = nullptr;
  explicit ReadOnly(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      // SQLite can hand back a handle even when the open fails, so it is closed here; the null
      // left behind makes the destructor's close a no-op.
      sqlite3_close(db);
      db = nullptr;
    }
  }
  ~ReadOnly() { sqlite3_close(db); }
  ReadOnly(const ReadOnly&) = delete;
  ReadOnly& operator=(const ReadOnly&) = delete;
};

}  // namespace

std::string integrity_check(const std::filesystem::path& store) {
  ReadOnly c(store);
  if (c.db == nullptr) return "cannot open " + store.string();
  sqlite3_stmt* stmt = nullptr;
  std::string result;
  if (sqlite3_prepare_v2(c.db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    result = text == nullptr ? "no result" : text;
  } else {
    result = sqlite3_errmsg(c.db);
  }
  sqlite3_finalize(stmt);
  return result;
}

std::optional<platform::store::PrefMap> read_store(const std::filesystem::path& store, std::string& error) {
  ReadOnly c(store);
  if (c.db == nullptr) {
    error = "cannot open " + store.string();
    return std::nullopt;
  }
  auto values = platform::store::read_contents(c.db);
  if (!values) {
    error = values.error().message;
    return std::nullopt;
  }
  return std::move(values).value();
}

float float_of(const platform::store::PrefMap& values, const std::string& key) {
  const auto it = values.find(key);
  if (it == values.end()) return 0.0f;
  // A value held under another type reads as the default, just as a missing key does.
  const float* f = std::get_if<float>(&it->second);
  return f == nullptr ? 0.0f : *f;
}

std::string text_of(const platform::store::PrefMap& values, const std::string& key) {
  const auto it = values.find(key);
  if (it == values.end()) return {};
  const std::string* s = std::get_if<std::string>(&it->second);
  return s == nullptr ? std::string() : *s;
}

}  // namespace faults
