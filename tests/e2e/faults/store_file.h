#pragma once
// The store file as the fault tests see it: opened read-only with SQLite, as the app left it,
// before the app's next start could recover anything.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/store_reader.h"

namespace faults {

// SQLite's full integrity check: "ok", or what it found.
std::string integrity_check(const std::filesystem::path& store);

// Every value of the store, read the way the app reads them; what is wrong in `error`.
std::optional<platform::store::PrefMap> read_store(const std::filesystem::path& store, std::string& error);

// Typed reads with the store's defaults for a missing key.
float float_of(const platform::store::PrefMap& values, const std::string& key);
std::string text_of(const platform::store::PrefMap& values, const std::string& key);

}  // namespace faults
