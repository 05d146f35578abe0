// Fuzz target: the store's reading of its own file, given the file as bytes.
//
// Any bytes give either the values or a one-line reason, never a crash; a refused file leaves
// the caller's values alone; a second read refuses or reads alike; and values that were read
// survive being written into a fresh store image and read back, bit for bit.

#include <sqlite3.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "platform/store/store_reader.h"
#include "platform/store/store_schema.h"

namespace {

using platform::store::PrefMap;

bool one_line(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

bool same_values(const PrefMap& a, const PrefMap& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (i->first != j->first || i->second.index() != j->second.index()) return false;
    const auto* fa = std::get_if<float>(&i->second);
    if (fa != nullptr ? std::bit_cast<std::uint32_t>(*fa) != std::bit_cast<std::uint32_t>(std::get<float>(j->second))
                      : i->second != j->second)
      return false;
  }
  return true;
}

// A store image of `values`, written as the store writes them.
std::string image_of(const PrefMap& values) {
  sqlite3* db = nullptr;
  FUZZ_CHECK(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK, "cannot open memory");
  const std::string setup = "PRAGMA application_id = " + std::to_string(platform::store::kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(platform::store::kStoreVersion) + "; " +
                            platform::store::kCreateSchemaSql;
  FUZZ_CHECK(sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, "schema: %s", sqlite3_errmsg(db));
  sqlite3_stmt* upsert = nullptr;
  FUZZ_CHECK(sqlite3_prepare_v2(db, platform::store::kUpsertSql, -1, &upsert, nullptr) == SQLITE_OK, "prepare");
  for (const auto& [key, value] : values) {
    sqlite3_reset(upsert);
    FUZZ_CHECK(sqlite3_bind_blob64(upsert, 1, key.data(), key.size(), SQLITE_STATIC) == SQLITE_OK &&
                   platform::store::bind_value(upsert, 2, value) == SQLITE_OK && sqlite3_step(upsert) == SQLITE_DONE,
               "write: %s", sqlite3_errmsg(db));
  }
  sqlite3_finalize(upsert);
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
  FUZZ_CHECK(bytes != nullptr, "serialize");
  std::string image(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  sqlite3_free(bytes);
  sqlite3_close(db);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto first = platform::store::read_store_image(bytes);

  // SQLite may word its diagnosis of one damaged file in two ways from one read to the next
  // (corpus: damaged_worded_two_ways); whether the file is refused, and the values, must not change.
  const auto second = platform::store::read_store_image(bytes);
  FUZZ_CHECK(second.ok() == first.ok(), "a second read answered otherwise: \"%s\", then \"%s\"",
             first ? "" : first.error().message.c_str(), second ? "" : second.error().message.c_str());
  if (!first) {
    FUZZ_CHECK(one_line(first.error().message), "the reason is not one line of text");
    return 0;
  }
  const PrefMap& values = first.value();
  FUZZ_CHECK(same_values(values, second.value()), "a second read gave other values");
  FUZZ_CHECK(platform::store::check_file_header(bytes.substr(0, 100), size).ok(), "read past a bad header");

  const std::string written = image_of(values);
  const auto reread = platform::store::read_store_image(written);
  FUZZ_CHECK(reread.ok(), "the values read do not read back: %s", reread ? "" : reread.error().message.c_str());
  FUZZ_CHECK(same_values(values, reread.value()), "the values read came back changed");
  return 0;
}
