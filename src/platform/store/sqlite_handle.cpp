/*
 * Wraps SQLite's C calls so that handles are released by their deleters and failures come back as
 * false or null, with the reason left on the connection until a later call replaces it.
 */
#include "platform/store/sqlite_handle.h"

#include <sqlite3.h>

#include <cstring>

namespace platform::store {

// sqlite3_close refuses while a statement is unfinalized, so each Statement must go before its
// Connection.
void CloseConnection::operator()(sqlite3* db) const { sqlite3_close(db); }
void FinalizeStatement::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

std::string describe_error(sqlite3* db, int os_error) {
  // sqlite3_open_v2 gives a null handle when it cannot allocate one.
  std::string text = db == nullptr ? "out of memory" : sqlite3_errmsg(db);
  if (os_error != 0) {
    text += " (";
    text += std::strerror(os_error);
    text += ")";
  }
  return text;
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return Statement(stmt);
}

}  // namespace platform::store
