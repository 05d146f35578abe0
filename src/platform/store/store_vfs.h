#pragma once
// The store's connections go through a thin layer over the system's SQLite VFS. It notes the
// operating system's reason for the last failed write, sync or resize, which SQLite's own
// messages leave out ("disk I/O error" says nothing of a quota, a full disk or a file size
// limit), and counts syncs, the cost that decides a save's latency.

#include <cstdint>

namespace platform::store::vfs {

// The VFS name to open connections with; registered on first use.
const char* name();

// The errno of the last failed I/O since clear_last_failure(), 0 when none failed.
int last_failure();
void clear_last_failure();

// Syncs (fsync or fdatasync) that connections of the store made so far, in this process.
std::uint64_t sync_count();

}  // namespace platform::store::vfs
