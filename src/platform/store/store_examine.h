#pragma once
// What is checked of a store file before a connection may write to it.

#include <string>

#include "platform/error_or.h"
#include "platform/store/store_reader.h"

namespace platform::store {

// Checks that the file at `path` is a store of a version this build reads and reads its values,
// without changing a byte of it or creating anything beside it when it was closed cleanly.
// Fails with what is wrong.
ErrorOr<PrefMap> examine_store_file(const std::string& path);

// Fails with why a connection could not write to the store now (the file, or the folder where
// SQLite must create the WAL and its index, is not writable). A connection opened anyway would
// create those files with the read-only file's mode, and they would stay read-only after the
// owner fixes the file.
ErrorOr<void> check_writable(const std::string& path);

}  // namespace platform::store
