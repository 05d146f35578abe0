#pragma once
// What a culture takes from ICU, loaded on first use: a headless run in en-US never maps ICU's
// libraries (some 4 MiB of pages), a run in another culture loads them once.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text::icu {

struct CultureSymbols {
  std::string decimal_separator;       // with the digits 0-9
  std::array<std::string, 12> months;  // abbreviated, as a "MMM" date pattern writes them
};

// The symbols of a locale id ("de_DE", "fr_CA"), or nothing when ICU does not know its language
// or cannot be loaded.
std::optional<CultureSymbols> lookup(const std::string& locale_id);

}  // namespace platform::text::icu
