#pragma once
// The back end under Culture::named: what a culture's texts take from this build's culture data,
// ICU's natively (icu_symbols.cpp, loaded on first use: a run in en-US never maps its libraries)
// and the browser's Intl in the web build (platform/web/intl_culture.cpp). Both are CLDR's data.

#include <array>
#include <optional>
#include <string>

namespace platform::text {

struct CultureSymbols {
  std::string decimal_separator;       // with the digits 0-9
  std::array<std::string, 12> months;  // abbreviated, as a "MMM" date pattern writes them
};

// The symbols of a BCP 47 tag ("de-DE", "sr-Latn-RS"), or nothing when the culture data does not
// know its language or cannot be loaded.
std::optional<CultureSymbols> culture_symbols(const std::string& tag);

}  // namespace platform::text
