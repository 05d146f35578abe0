#include "platform/store/sqlite_store.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/store/store_create.h"
#include "platform/store/store_examine.h"
#include "platform/store/store_schema.h"
#include "platform/store/store_vfs.h"

namespace platform::store {

namespace {

// Not long: the lock keeps other instances of the app out, so only an outside tool reading
// the file could make a save wait.
constexpr int kBusyTimeoutMs = 2000;

// SQLite's own default, made explicit: it keeps the WAL near 4 MiB and reused in place, which
// costs an fsync less per save than a WAL that grows until the store closes. A save then
// costs one fsync, and three once in about a thousand saves (store_bench has the figures).
constexpr const char* kConnectionPragmas =
    "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA wal_autocheckpoint = 1000;";

}  // namespace

ErrorOr<std::unique_ptr<SqliteStore>> SqliteStore::open(const std::string& path) {
  auto fail = [&](const std::string& why, ErrorKind kind = ErrorKind::Failed) {
    return Error::of(kind, "preference store " + path + ": " + why);
  };
  if (path.empty()) return Error{"preference store: no path given and no home folder known"};
  if (auto made = make_parent_folders(path); !made) return fail(made.error().message, made.error().kind);
  std::unique_ptr<StoreLock> lock;
  {
    // Two apps starting at once on a missing store: one builds it, the other then finds it.
    FolderLock creating(parent_folder(path));
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return fail("cannot be read (" + std::string(std::strerror(errno)) + ")");
      // A dangling symlink is not followed to create its target.
      if (::lstat(path.c_str(), &st) == 0) return fail("is a symbolic link to a missing file");
      if (auto created = create_store_file(path); !created) return fail(created.error().message);
    }
    // Before anything is read or written: a second instance must change nothing.
    auto acquired = StoreLock::acquire(path);
    if (!acquired && acquired.error().is(ErrorKind::InUse))
      return fail("is in use by another running instance of the app", ErrorKind::InUse);
    if (!acquired) return fail(acquired.error().message, acquired.error().kind);
    lock = std::move(acquired).value();
  }

  auto values = examine_store_file(path);
  if (!values) return fail(values.error().message, values.error().kind);
  // What was read must be the file that is locked.
  if (auto now = identity_of(path); !now || now.value() != lock->identity())
    return fail("was moved or replaced while it was being opened");

  std::unique_ptr<SqliteStore> store(new SqliteStore(path, std::move(lock)));
  store->values_ = Map(values->begin(), values->end());
  store->mark_all_saved();
  // A store that cannot be written now still gives its values; its saves fail until it can.
  if (check_writable(path)) {
    if (auto connected = store->connect(); !connected) return fail(connected.error().message);
  }
  return store;
}

SqliteStore::SqliteStore(std::string path, std::unique_ptr<StoreLock> lock)
    : PrefStore(path), path_(std::move(path)), lock_(std::move(lock)) {}

// Closing the connection checkpoints the WAL into the database and removes it, unless the file
// at the path is not ours any more.
SqliteStore::~SqliteStore() {
  if (db_ && !still_at_path()) detach();
}

ErrorOr<void> SqliteStore::still_at_path() const {
  const auto now = identity_of(path_);
  if (now && now.value() == lock_->identity()) return {};
  if (now) {
    return Error{
        "the path names another file now: the store was moved or replaced while the app ran, and the file "
        "now at the path is left as it is"};
  }
  if (now.error().is(ErrorKind::NotFound))
    return Error::of(ErrorKind::NotFound,
                     "the path names no file now: the store was moved or deleted while the app ran");
  return Error{"the path " + now.error().message};
}

void SqliteStore::detach() {
  // SQLite deletes the WAL and its index by name when it closes, and a new file at the path
  // would then be read with whatever WAL lies beside it. So the WAL is checkpointed into our
  // (moved) file and emptied through its own descriptor, and kept, not deleted by name: nothing
  // at the path is touched and no frame of ours is left for the new file to pick up.
  sqlite3* db = db_.get();
  int persist = 1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  upsert_.reset();
  db_.reset();
}

ErrorOr<void> SqliteStore::connect() {
  upsert_.reset();
  db_.reset();
  sqlite3* raw = nullptr;
  vfs::clear_last_failure();
  // No SQLITE_OPEN_CREATE: the file was examined, so it must be there.
  const int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE, vfs::name());
  Connection db(raw);
  bool ok = rc == SQLITE_OK;
  if (ok) {
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    ok = exec(raw, kConnectionPragmas);
  }
  if (ok) {
    upsert_ = prepare(raw, kUpsertSql);
    ok = upsert_ != nullptr;
  }
  if (!ok) return Error{"cannot be opened: " + describe_error(raw, vfs::last_failure())};
  db_ = std::move(db);
  return {};
}

ErrorOr<void> SqliteStore::write_changes(const Keys& changed) {
  // The file at the path is written only while it is the one we opened and locked.
  if (auto here = still_at_path(); !here) {
    if (db_) detach();
    return here;
  }
  // A store that could not be written when it was opened gets a new try at each save, so that
  // saving resumes once its owner makes it writable again.
  if (!db_ || sqlite3_db_readonly(db_.get(), "main") == 1) {
    ErrorOr<void> ready = check_writable(path_);
    if (ready) ready = connect();
    // The connection opened the path anew: it must have reached the same file.
    if (ready) ready = still_at_path();
    if (!ready) {
      if (db_) detach();
      return ready;
    }
  }
  return write_transaction(changed);
}

ErrorOr<void> SqliteStore::write_transaction(const Keys& changed) {
  sqlite3* db = db_.get();
  sqlite3_stmt* upsert = upsert_.get();
  vfs::clear_last_failure();
  bool ok = exec(db, "BEGIN IMMEDIATE");
  for (auto key = changed.begin(); ok && key != changed.end(); ++key) {
    sqlite3_reset(upsert);
    const PrefValue& value = values_.at(*key);
    ok = sqlite3_bind_blob64(upsert, 1, key->data(), key->size(), SQLITE_STATIC) == SQLITE_OK &&
         bind_value(upsert, 2, value) == SQLITE_OK && sqlite3_step(upsert) == SQLITE_DONE;
  }
  if (ok) {
    // The statement lets go of the values it points at before they can change.
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    ok = exec(db, "COMMIT");
  }
  if (ok) return {};
  Error error{describe_error(db, vfs::last_failure())};
  sqlite3_reset(upsert);
  sqlite3_clear_bindings(upsert);
  // A failed COMMIT may have rolled back already; only an open transaction needs it.
  if (sqlite3_get_autocommit(db) == 0) exec(db, "ROLLBACK");
  return error;
}

}  // namespace platform::store
