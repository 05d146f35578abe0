#pragma once
// Tells a preference store from every other file and reads its values, writing nothing.
//
// Each function fails with what is wrong as a phrase that follows the file's name ("is damaged
// (...)"): of kind Damaged for a store that is damaged, Invalid for a file that is no store of
// ours (or of a newer version).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/error_or.h"
#include "platform/prefs.h"

struct sqlite3;

namespace platform::store {

using PrefMap = std::map<std::string, PrefValue, std::less<>>;

// Looks at the first bytes of a file (100 are enough) before SQLite opens it: SQLite would
// create journal files beside another program's database, and its messages do not tell a
// random file from a damaged store.
ErrorOr<void> check_file_header(std::string_view head, std::uint64_t file_size);

// Checks that `db` is a store of a version this build reads and that its pages are sound, then
// reads every value.
ErrorOr<PrefMap> read_contents(sqlite3* db);

// The same for a whole store file given as bytes; touches no file (a fuzz target's entry).
ErrorOr<PrefMap> read_store_image(std::string_view bytes);

}  // namespace platform::store
