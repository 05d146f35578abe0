/*
 * Converts a preference value to the kind and value columns of a row and back. Binding picks an
 * overload by the type the variant holds; decoding picks a case by the stored kind and checks
 * storage type and range, so a damaged row gives nothing instead of a wrong value. Both directions
 * must change together with StoredKind and the table's CHECK.
 */
#include "platform/store/store_schema.h"

#include <bit>
#include <limits>

namespace platform::store {

namespace {

// Each overload binds the kind first and returns the first SQLite error code it meets.
struct Binder {
  sqlite3_stmt* stmt;
  int index;
  int operator()(std::int32_t v) const {
    int rc = sqlite3_bind_int(stmt, index, static_cast<int>(StoredKind::Int32));
    return rc != SQLITE_OK ? rc : sqlite3_bind_int64(stmt, index + 1, v);
  }
  int operator()(float v) const {
    int rc = sqlite3_bind_int(stmt, index, static_cast<int>(StoredKind::Float32));
    // The bits go in as unsigned, so the stored integer is never negative: 1.0f becomes 1065353216
    // and -1.0f becomes 3212836864.
    return rc != SQLITE_OK ? rc : sqlite3_bind_int64(stmt, index + 1, std::bit_cast<std::uint32_t>(v));
  }
  int operator()(const std::string& v) const {
    int rc = sqlite3_bind_int(stmt, index, static_cast<int>(StoredKind::Text));
    // A null pointer would bind SQL NULL, so an empty text binds a zero-length BLOB instead.
    return rc != SQLITE_OK ? rc : sqlite3_bind_blob64(stmt, index + 1, v.data(), v.size(), SQLITE_STATIC);
  }
};

}  // namespace

int bind_value(sqlite3_stmt* stmt, int kind_index, const PrefValue& value) {
  return std::visit(Binder{stmt, kind_index}, value);
}

std::optional<PrefValue> decode_value(std::int64_t kind, sqlite3_value* value) {
  const int type = sqlite3_value_type(value);
  switch (kind) {
    case static_cast<int>(StoredKind::Int32): {
      if (type != SQLITE_INTEGER) return std::nullopt;
      const std::int64_t v = sqlite3_value_int64(value);
      // Without this check the cast below would wrap, turning 2147483648 into -2147483648.
      if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
      }
      return PrefValue(static_cast<std::int32_t>(v));
    }
    case static_cast<int>(StoredKind::Float32): {
      if (type != SQLITE_INTEGER) return std::nullopt;
      const std::int64_t v = sqlite3_value_int64(value);
      if (v < 0 || v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
      return PrefValue(std::bit_cast<float>(static_cast<std::uint32_t>(v)));
    }
    case static_cast<int>(StoredKind::Text): {
      if (type != SQLITE_BLOB) return std::nullopt;
      // SQLite gives a null pointer for a zero-length BLOB.
      const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
      if (bytes == nullptr) return PrefValue(std::string());
      return PrefValue(std::string(bytes, static_cast<std::size_t>(sqlite3_value_bytes(value))));
    }
    default: return std::nullopt;
  }
}

}  // namespace platform::store
