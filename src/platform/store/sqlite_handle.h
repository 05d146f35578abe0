#pragma once
// Owning handles for SQLite connections and statements, private to the store. SQLite's own
// header stays out of here, so the store's public header does not bring it to its users.

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::store {

struct CloseConnection {
  void operator()(sqlite3* db) const;
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* stmt) const;
};

using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The connection's last error, followed by the operating system's reason when there is one
// (an errno, from the store's VFS).
std::string describe_error(sqlite3* db, int os_error = 0);

// Runs SQL that returns no rows; false leaves the reason in describe_error(db).
bool exec(sqlite3* db, const char* sql);

// Prepares one statement; null on failure (reason in describe_error(db)).
Statement prepare(sqlite3* db, const char* sql);

}  // namespace platform::store
