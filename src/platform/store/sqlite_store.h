#pragma once
// The durable preference store: one SQLite database file, read whole into memory when opened.
//
// Gets and sets work on memory. save() writes every value changed since the last successful
// save in one transaction (WAL journal, synchronous=FULL): after a crash the file holds the last
// completed save, never a part of one. A failed save logs one line and keeps the changes, so the
// next save writes them again; what earlier saves made persistent stays as it was.
//
// One app per store: the store holds an exclusive lock on the database file for its lifetime,
// and a second opener is refused, whatever path it comes by. The store keeps to the file it
// opened: when the path names another file (the store was moved or replaced while the app ran),
// saves fail and that other file is never written. A file that is not a store of a version this build reads is refused
// and left as it is; nothing is ever deleted or reset to make the app start.

#include <memory>
#include <string>
#include <string_view>

#include "platform/error_or.h"
#include "platform/folders.h"
#include "platform/prefs.h"
#include "platform/store/sqlite_handle.h"
#include "platform/store/store_lock.h"

namespace platform::store {

class SqliteStore final : public PrefStore {
 public:
  // Opens the store at `path`, creating it (and its missing folders, 0700) when no file is
  // there. The error names the file and what is wrong when it cannot be used.
  static ErrorOr<std::unique_ptr<SqliteStore>> open(const std::string& path);
  ~SqliteStore() override;
  // The lock and the connection belong to one object.
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  const std::string& path() const { return path_; }

 private:
  SqliteStore(std::string path, std::unique_ptr<StoreLock> lock);
  ErrorOr<void> write_changes(const Keys& changed) override;
  ErrorOr<void> connect();
  // Fails unless the path still names the file that was opened, saying what it names instead.
  ErrorOr<void> still_at_path() const;
  // Closes the connection without touching anything at the path.
  void detach();
  ErrorOr<void> write_transaction(const Keys& changed);

  std::string path_;
  // Declared before the connection, so the lock outlives it.
  std::unique_ptr<StoreLock> lock_;
  Connection db_;
  Statement upsert_;
};

}  // namespace platform::store
