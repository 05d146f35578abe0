/*
 * Turns an SQLite database, given as an open connection or as a whole file in memory, into a map
 * of preference values, or into an Error whose kind and phrase say why it was refused. A
 * connection is checked in a fixed order: application id, version, pages, schema and only then the
 * rows, so each step relies on the ones before it. An image first has its header checked as plain
 * bytes, then is loaded into an in-memory database that goes through the same path. Messages built
 * from SQLite's words are reduced to one line before they leave.
 */
#include "platform/store/store_reader.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

#include "platform/store/sqlite_handle.h"
#include "platform/store/store_schema.h"
#include "platform/store/store_vfs.h"

namespace platform::store {

namespace {

constexpr std::size_t kHeaderSize = 100;
constexpr char kMagic[16] = "SQLite format 3";  // with its NUL: 16 bytes

// The caller makes sure that offset + 4 bytes exist. The cast keeps a byte such as 0x80 from being
// sign-extended over the higher bytes.
std::uint32_t big_endian_at(std::string_view bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return v;
}

Error not_ours(std::string problem) { return Error::of(ErrorKind::Invalid, std::move(problem)); }
Error damaged(std::string problem) { return Error::of(ErrorKind::Damaged, std::move(problem)); }

Error newer_version(std::int64_t version) {
  return not_ours("was written by a newer version of the app (store version " + std::to_string(version) +
                  "; this version reads versions up to " + std::to_string(kStoreVersion) + ")");
}

// Keys are meant to be ASCII, but a damaged file may hold anything: keep the message one line.
std::string printable(std::string_view key) {
  std::string out;
  for (unsigned char c : key) {
    // The quote and the backslash are escaped too, since callers put the result between quotes and
    // an escape starts with a backslash.
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

// Judges by the connection's latest error code, so call it right after the failure, before another
// statement runs on `db`.
Error read_problem(sqlite3* db) {
  switch (sqlite3_errcode(db)) {
    case SQLITE_NOTADB: return not_ours("is not a preference store (not an SQLite database)");
    case SQLITE_CORRUPT: return damaged("is damaged (" + describe_error(db) + ")");
    // Other errors, such as failed I/O, say nothing about the file's content, so they are reported
    // as neither Invalid nor Damaged.
    default: return Error{"cannot be read: " + describe_error(db, vfs::last_failure())};
  }
}

// Runs a statement that yields one integer.
bool query_int(sqlite3* db, const char* sql, std::int64_t& out) {
  Statement stmt = prepare(db, sql);
  if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return false;
  out = sqlite3_column_int64(stmt.get(), 0);
  return true;
}

// The reason is one line of a log or an error message, but SQLite's words can carry bytes of
// the file (a damaged schema's text), and its check reports a problem over several lines, the
// first naming the database.
std::string one_line(std::string_view report) {
  constexpr std::string_view kDatabaseLine = "*** in database main ***\n";
  std::string text(report);
  // Searched for rather than expected at the start, because check_pages has already put "is
  // damaged (" in front of the report.
  if (const std::size_t at = text.find(kDatabaseLine); at != std::string::npos) text.erase(at, kDatabaseLine.size());
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      // Blank lines add no second separator: "a\n\nb\n" becomes "a; b; ", and the last "; " is cut
      // after the loop.
      if (!out.empty() && !out.ends_with("; ")) out += "; ";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  if (out.ends_with("; ")) out.resize(out.size() - 2);
  return out;
}

ErrorOr<void> check_pages(sqlite3* db) {
  Statement stmt = prepare(db, "PRAGMA quick_check");
  if (!stmt) return read_problem(db);
  const int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return read_problem(db);
  // Sound pages give the single row "ok". Any other first row is enough to refuse the file, so the
  // rest are not fetched.
  const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
  if (first == nullptr || std::strcmp(first, "ok") != 0) {
    return damaged("is damaged (" + std::string(first == nullptr ? "no check result" : first) + ")");
  }
  return {};
}

// Only our one table, exactly as we create it: another table, a view, an index or a trigger
// (which would run at our next save) means a file made or changed by someone else.
ErrorOr<void> check_schema(sqlite3* db) {
  Statement stmt = prepare(db, "SELECT type, name, sql FROM sqlite_schema");
  if (!stmt) return read_problem(db);
  std::string_view ours(kCreateSchemaSql);
  // SQLite keeps the CREATE text without its closing semicolon. The comparison below is exact, so
  // even a change of spacing in kCreateSchemaSql would refuse every existing store.
  if (ours.ends_with(';')) ours.remove_suffix(1);
  bool has_ours = false;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    // Copies the column, because SQLite's pointer does not outlive the next step. A NULL sql, as
    // automatic indexes have, becomes an empty string; our table adds no such index, being WITHOUT
    // ROWID.
    auto text = [&](int column) {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), column));
      return std::string(bytes == nullptr ? "" : bytes);
    };
    const std::string type = text(0), name = text(1), sql = text(2);
    if (type == "table" && name == "prefs" && sql == ours) {
      has_ours = true;
      continue;
    }
    if (type == "table" && name == "prefs") return not_ours("is not a preference store (its table has another layout)");
    const std::string article = type == "index" ? "an " : "a ";
    return not_ours("is not a preference store (it has " + article + type + " \"" + printable(name) +
                    "\" of another program)");
  }
  // An error also ends the loop, and must not pass for the end of the schema.
  if (rc != SQLITE_DONE) return read_problem(db);
  if (!has_ours) return not_ours("is not a preference store (it has no table of values)");
  return {};
}

}  // namespace

ErrorOr<void> check_file_header(std::string_view head, std::uint64_t file_size) {
  if (file_size == 0) return not_ours("is empty, not a preference store");
  // Tested before the length, so that a 60-byte file is Damaged if it starts with the magic and
  // Invalid if it does not.
  if (head.size() < sizeof kMagic || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0) {
    return not_ours("is not a preference store (not an SQLite database)");
  }
  if (file_size < kHeaderSize || head.size() < kHeaderSize) {
    return damaged("is damaged (truncated to " + std::to_string(file_size) + " bytes)");
  }
  if (big_endian_at(head, 68) != kApplicationId) {
    return not_ours("is not a preference store (an SQLite database of another program)");
  }
  // The version in the header can lag behind one in the WAL; read_contents checks that one.
  const auto version = static_cast<std::int32_t>(big_endian_at(head, 60));
  // Versions below 1 pass here: 0xFFFFFFFF reads as -1, which read_values refuses.
  if (version > kStoreVersion) return newer_version(version);
  return {};
}

namespace {
// read_contents, before its reason is made one line.
ErrorOr<PrefMap> read_values(sqlite3* db) {
  std::int64_t app_id = 0;
  if (!query_int(db, "PRAGMA application_id", app_id)) return read_problem(db);
  if (static_cast<std::uint32_t>(app_id) != kApplicationId) {
    return not_ours("is not a preference store (an SQLite database of another program)");
  }
  std::int64_t version = 0;
  if (!query_int(db, "PRAGMA user_version", version)) return read_problem(db);
  if (version > kStoreVersion) return newer_version(version);
  if (version < 1) return not_ours("is not a preference store (it has no store version)");
  TRY(check_pages(db));
  // Must come before the SELECT: until it passes, `prefs` could be a view or have other columns.
  TRY(check_schema(db));

  Statement rows = prepare(db, kSelectAllSql);
  if (!rows) return not_ours("is not a preference store (" + describe_error(db) + ")");
  PrefMap read;
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    // Null for an empty blob as well, so a zero-length key becomes an empty string.
    const auto* key_bytes = static_cast<const char*>(sqlite3_column_blob(rows.get(), 0));
    const auto key_size = static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 0));
    std::string key = key_bytes == nullptr ? std::string() : std::string(key_bytes, key_size);
    auto value = decode_value(sqlite3_column_int64(rows.get(), 1), sqlite3_column_value(rows.get(), 2));
    // STRICT and the CHECK act when a row is written, so a damaged file can still break them. One
    // such row fails the whole read; no partial map is returned.
    if (sqlite3_column_type(rows.get(), 0) != SQLITE_BLOB || !value) {
      return damaged("is damaged (the value under key \"" + printable(key) + "\" is of no known kind)");
    }
    read.emplace(std::move(key), std::move(*value));
  }
  if (rc != SQLITE_DONE) return read_problem(db);
  return read;
}

}  // namespace

ErrorOr<PrefMap> read_contents(sqlite3* db) {
  ErrorOr<PrefMap> values = read_values(db);
  if (!values) return Error::of(values.error().kind, one_line(values.error().message));
  return values;
}

ErrorOr<PrefMap> read_store_image(std::string_view bytes) {
  // Also guarantees the 100 bytes that the accesses to copy[18] and copy[19] rely on.
  TRY(check_file_header(bytes.substr(0, kHeaderSize), bytes.size()));
  // Keeps an errno left by earlier I/O out of this read's messages.
  vfs::clear_last_failure();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
  // Takes the handle before `rc` is tested, since a failed open usually still returns one that
  // must be closed.
  Connection db(raw);
  if (rc != SQLITE_OK) return Error{"cannot be read: " + describe_error(raw)};
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // Must come from SQLite's allocator: FREEONCLOSE makes SQLite free it, even when
  // sqlite3_deserialize fails, so no path here does.
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (copy == nullptr) return Error{"cannot be read: out of memory"};
  std::memcpy(copy, bytes.data(), bytes.size());
  // An image has no WAL beside it; these two bytes only say which journal the file used.
  if (copy[18] == 2) copy[18] = 1;
  // Left at 2, this would make SQLite look for a WAL, which an in-memory database cannot have, and
  // reading would fail. Only the copy is changed.
  if (copy[19] == 2) copy[19] = 1;
  if (sqlite3_deserialize(raw, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                          static_cast<sqlite3_int64>(bytes.size()),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
    const Error problem = read_problem(raw);
    return Error::of(problem.kind, one_line(problem.message));
  }
  return read_contents(raw);
}

}  // namespace platform::store
