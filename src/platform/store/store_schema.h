#pragma once
// The store's file format: one table of typed values, versioned with user_version.
//
// A row is (key, kind, value). The key is a BLOB so that it is kept byte for byte and compared
// case-sensitively. An int32 is an INTEGER; a float32 is the INTEGER of its bits, because SQLite
// turns a NaN REAL into NULL and would lose payloads; a text is a BLOB, so it may hold any bytes.

#include <sqlite3.h>

#include <cstdint>
#include <optional>

#include "platform/prefs.h"

namespace platform::store {

// "QZTM": tells our files from every other SQLite database.
inline constexpr std::uint32_t kApplicationId = 0x515A544D;
// The newest layout this build reads and writes. A file with a higher version is refused.
inline constexpr int kStoreVersion = 1;

inline constexpr const char* kCreateSchemaSql =
    "CREATE TABLE prefs("
    "  key BLOB PRIMARY KEY NOT NULL,"
    "  kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 3),"
    "  value ANY NOT NULL"
    ") STRICT, WITHOUT ROWID;";
inline constexpr const char* kSelectAllSql = "SELECT key, kind, value FROM prefs";
inline constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

enum class StoredKind : int { Int32 = 1, Float32 = 2, Text = 3 };

// Binds a value as parameters `kind_index` and `kind_index + 1`. The text must outlive the step.
int bind_value(sqlite3_stmt* stmt, int kind_index, const PrefValue& value);

// The value of a row, or nothing when the kind is unknown or the value does not fit it.
std::optional<PrefValue> decode_value(std::int64_t kind, sqlite3_value* value);

}  // namespace platform::store
