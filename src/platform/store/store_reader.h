#pragma once
// Tells a preference store from every other file and reads its values, writing nothing.
//
// Each function returns what is wrong as a phrase that follows the file's name ("is damaged
// (...)"), or an empty text when the store was read.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/prefs.h"

struct sqlite3;

namespace platform::store {

using PrefMap = std::map<std::string, PrefValue, std::less<>>;

// Looks at the first bytes of a file (100 are enough) before SQLite opens it: SQLite would
// create journal files beside another program's database, and its messages do not tell a
// random file from a damaged store.
std::string check_file_header(std::string_view head, std::uint64_t file_size);

// Checks that `db` is a store of a version this build reads and that its pages are sound, then
// reads every value into `values`.
std::string read_contents(sqlite3* db, PrefMap& values);

// The same for a whole store file given as bytes; touches no file (a fuzz target's entry).
std::string read_store_image(std::string_view bytes, PrefMap& values);

}  // namespace platform::store
