/*
 * Registers a second SQLite VFS that hands every call on to the system's default one. Connections
 * name it through name(), whose first call sets it up; x_open then gives each file a method table
 * whose entries find the system's file behind ours and forward to it. Opens, reads, writes,
 * truncates, syncs and shared memory maps also pass through noted(), which records errno on
 * failure. The errno and the sync count are process-wide atomics shared by all connections, so a
 * caller clears the errno before an operation and reads it after.
 */
#include "platform/store/store_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace platform::store::vfs {

namespace {

constexpr const char* kName = "qzt-store";

// Holds its value until the next noted failure or clear_last_failure(): a later success does not
// reset it.
std::atomic<int> g_last_failure{0};
std::atomic<std::uint64_t> g_syncs{0};

// The system's file, stored right after ours in the memory SQLite gives xOpen.
struct File {
  // Must stay the first member: SQLite knows the file only as a sqlite3_file*, and the casts to
  // File* rely on both having the same address.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
sqlite3_vfs* real_vfs(sqlite3_vfs* v) { return static_cast<sqlite3_vfs*>(v->pAppData); }

// Runs one call of the system VFS and keeps the errno of its failure. errno is cleared first,
// so that a failure without a failed system call (a short write) leaves no stale reason.
template <class Call>
int noted(Call call) {
  errno = 0;
  const int rc = call();
  // A short read is how a VFS reports reading past the end of a file, and BUSY is ordinary
  // contention for a lock, so neither replaces the errno of a real failure. The result code goes
  // back to SQLite unchanged in every case.
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ && rc != SQLITE_BUSY && errno != 0) {
    g_last_failure.store(errno);
  }
  return rc;
}

// Closes the system's file but frees nothing, as the memory of both files belongs to SQLite.
int x_close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int x_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
  return noted([&] { return real(f)->pMethods->xRead(real(f), buf, n, off); });
}
int x_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  return noted([&] { return real(f)->pMethods->xWrite(real(f), buf, n, off); });
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
  return noted([&] { return real(f)->pMethods->xTruncate(real(f), size); });
}
int x_sync(sqlite3_file* f, int flags) {
  // Counted before the call, so a sync that fails counts too. Relaxed order is enough for a plain
  // tally that publishes no other data.
  g_syncs.fetch_add(1, std::memory_order_relaxed);
  return noted([&] { return real(f)->pMethods->xSync(real(f), flags); });
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
// Lock calls skip noted(), so last_failure() never speaks of them.
int x_lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int x_unlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int x_check_reserved_lock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int x_file_control(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int x_sector_size(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int x_device_characteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  // Noted because mapping with `extend` can grow the shared memory file, which fails on a full
  // disk as a write does.
  return noted([&] { return real(f)->pMethods->xShmMap(real(f), page, size, extend, out); });
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int x_shm_unmap(sqlite3_file* f, int delete_flag) { return real(f)->pMethods->xShmUnmap(real(f), delete_flag); }
int x_fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
  return real(f)->pMethods->xFetch(real(f), off, n, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return real(f)->pMethods->xUnfetch(real(f), off, p); }

// One table per version of the system's methods: SQLite looks at no entry past the version.
constexpr sqlite3_io_methods methods_of_version(int version) {
  // The shared memory entries belong to version 2 and up, the fetch entries to version 3. They are
  // filled in for every version, but calling one on an older system table would read a pointer
  // that table does not have, so the version has to be true.
  return {version,
          x_close,
          x_read,
          x_write,
          x_truncate,
          x_sync,
          x_file_size,
          x_lock,
          x_unlock,
          x_check_reserved_lock,
          x_file_control,
          x_sector_size,
          x_device_characteristics,
          x_shm_map,
          x_shm_lock,
          x_shm_barrier,
          x_shm_unmap,
          x_fetch,
          x_unfetch};
}
// Static storage, because an open file keeps pointing to its table until it is closed. Version v
// sits at index v - 1.
constexpr sqlite3_io_methods kMethods[] = {methods_of_version(1), methods_of_version(2), methods_of_version(3)};

int x_open(sqlite3_vfs* v, const char* path, sqlite3_file* f, int flags, int* out_flags) {
  auto* file = reinterpret_cast<File*>(f);
  // file + 1 is the first byte after our struct: with 8-byte pointers File takes 16 bytes, so the
  // system's file starts at byte 16. The szOsFile set in name() reserves this room.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  // The system VFS is passed its own pointer here, not `v`, since it may read its own fields,
  // pAppData among them.
  const int rc = noted([&] { return real_vfs(v)->xOpen(real_vfs(v), path, file->real, flags, out_flags); });
  // SQLite closes a file whose methods are set even when the open failed, so mirror them.
  const sqlite3_io_methods* inner = file->real->pMethods;
  if (inner == nullptr) {
    file->base.pMethods = nullptr;
  } else {
    // Clamped to the tables at hand: a version of 0 becomes 1 and uses kMethods[0], while 4
    // becomes 3 and uses kMethods[2].
    const int version = inner->iVersion < 1 ? 1 : inner->iVersion > 3 ? 3 : inner->iVersion;
    file->base.pMethods = &kMethods[version - 1];
  }
  return rc;
}
int x_delete(sqlite3_vfs* v, const char* path, int sync_dir) {
  return real_vfs(v)->xDelete(real_vfs(v), path, sync_dir);
}
int x_access(sqlite3_vfs* v, const char* path, int flags, int* out) {
  return real_vfs(v)->xAccess(real_vfs(v), path, flags, out);
}
int x_full_pathname(sqlite3_vfs* v, const char* path, int n, char* out) {
  return real_vfs(v)->xFullPathname(real_vfs(v), path, n, out);
}
void* x_dl_open(sqlite3_vfs* v, const char* path) { return real_vfs(v)->xDlOpen(real_vfs(v), path); }
void x_dl_error(sqlite3_vfs* v, int n, char* out) { real_vfs(v)->xDlError(real_vfs(v), n, out); }
void (*x_dl_sym(sqlite3_vfs* v, void* lib, const char* sym))(void) {
  return real_vfs(v)->xDlSym(real_vfs(v), lib, sym);
}
void x_dl_close(sqlite3_vfs* v, void* lib) { real_vfs(v)->xDlClose(real_vfs(v), lib); }
int x_randomness(sqlite3_vfs* v, int n, char* out) { return real_vfs(v)->xRandomness(real_vfs(v), n, out); }
int x_sleep(sqlite3_vfs* v, int us) { return real_vfs(v)->xSleep(real_vfs(v), us); }
int x_current_time(sqlite3_vfs* v, double* out) { return real_vfs(v)->xCurrentTime(real_vfs(v), out); }
int x_get_last_error(sqlite3_vfs* v, int n, char* out) { return real_vfs(v)->xGetLastError(real_vfs(v), n, out); }
int x_current_time_int64(sqlite3_vfs* v, sqlite3_int64* out) {
  return real_vfs(v)->xCurrentTimeInt64(real_vfs(v), out);
}

}  // namespace

const char* name() {
  static std::once_flag once;
  // SQLite keeps the pointer given at registration, so the struct has to outlive every connection.
  static sqlite3_vfs vfs{};
  // Threads that arrive during the first call wait here, so none gets the name before it is
  // registered.
  std::call_once(once, [] {
    // Before SQLite starts (the lookup below starts it): a store of a few pages needs neither a
    // page cache allocated ahead in bulk nor lookaside memory for each connection; both take
    // memory up front (about 130 KiB) that a store this small never uses.
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    // Version 2 is the one that adds xCurrentTimeInt64, the last entry set below.
    vfs.iVersion = 2;
    // One allocation by SQLite holds both files: 16 bytes of ours and 120 of the system's would
    // make 136.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + system->szOsFile;
    vfs.mxPathname = system->mxPathname;
    vfs.zName = kName;
    vfs.pAppData = system;
    vfs.xOpen = x_open;
    vfs.xDelete = x_delete;
    vfs.xAccess = x_access;
    vfs.xFullPathname = x_full_pathname;
    vfs.xDlOpen = x_dl_open;
    vfs.xDlError = x_dl_error;
    vfs.xDlSym = x_dl_sym;
    vfs.xDlClose = x_dl_close;
    vfs.xRandomness = x_randomness;
    vfs.xSleep = x_sleep;
    vfs.xCurrentTime = x_current_time;
    vfs.xGetLastError = x_get_last_error;
    vfs.xCurrentTimeInt64 = x_current_time_int64;
    // The 0 keeps the system VFS as the default, so connections that do not ask for this name
    // bypass the layer.
    sqlite3_vfs_register(&vfs, 0);
  });
  return kName;
}

int last_failure() { return g_last_failure.load(); }
void clear_last_failure() { g_last_failure.store(0); }
std::uint64_t sync_count() { return g_syncs.load(); }

}  // namespace platform::store::vfs
