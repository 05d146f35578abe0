#pragma once
// Makes a new, empty store file at a path where none exists.

#include <string>

#include "platform/error_or.h"

namespace platform::store {

// Builds the store beside `path` and renames it into place, so that a crash at any moment
// leaves either no file or a complete empty store: an empty or half-made file at the path is
// never ours and is refused. The caller holds the store's lock. The file is created 0600.
ErrorOr<void> create_store_file(const std::string& path);

}  // namespace platform::store
