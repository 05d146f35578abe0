#pragma once
// Amounts of QZT in whole hundred-thousandths, the balance's last digit: an R1 slot earns 1 a
// second, an R4 slot 4. Whole units keep sums exact, where adding 32-bit rates would show
// 0.00011999999.

#include <cstdint>
#include <string>

#include "platform/text/culture.h"
#include "state/keys.h"

namespace app {

inline constexpr std::int64_t kUnitsPerQzt = 100000;

// What a slot holding `slot` earns a tick: 0 for a free slot.
constexpr int earning_units(float slot) { return state::slot_tier(slot) + 1; }

// "0.00004", five decimals always, in the culture's separator.
inline std::string units_text(std::int64_t units, const platform::text::Culture& culture) {
  std::string fraction = std::to_string(units % kUnitsPerQzt);
  fraction.insert(0, 5 - fraction.size(), '0');
  return std::to_string(units / kUnitsPerQzt) + culture.decimal_separator() + fraction;
}

// "8.12", "0.00006", "10": as few decimals as the amount needs, never the exponent form.
inline std::string amount_text(std::int64_t units, const platform::text::Culture& culture) {
  std::string text = units_text(units, culture);
  while (text.back() == '0') text.pop_back();
  if (text.ends_with(culture.decimal_separator())) text.resize(text.size() - culture.decimal_separator().size());
  return text;
}

}  // namespace app
