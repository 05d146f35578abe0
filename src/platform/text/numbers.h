#pragma once
// Number texts, rounding and integer parsing, exactly as the app's screens and log show them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text/culture.h"

namespace platform::text {

// The default decimal text of a 32-bit float: general format with at most 7 significant digits,
// rounded (an exact tie, judged on the exact binary value, away from zero), trailing zeros
// dropped, no group separators; exponent form ("1E-05", "1.234568E+07") when the rounded value
// is below 0.0001 in magnitude or has more integer digits than 7. "NaN", "Infinity",
// "-Infinity"; negative zero is "0". The decimal separator is the culture's.
std::string float_text(float value, const Culture& culture);
// The same for a 64-bit float with at most 15 significant digits.
std::string double_text(double value, const Culture& culture);

// Rounds to `decimals` places with halves away from zero: multiply by 10^decimals, split into
// integer and fractional part, move the integer part one unit away from zero when the fraction's
// magnitude is 0.5 or more, divide back. All in 64-bit arithmetic. A value that has no fraction
// left once scaled (2^52 and above), NaN and the infinities come back unchanged, so nothing
// overflows to infinity. `decimals` is 0..15; others throw std::out_of_range.
double round_half_away(double value, int decimals);

// A signed 32-bit decimal integer: white space (blank, tab, line feed, vertical tab, form feed,
// carriage return) before and after, one leading sign, the digits 0-9, the 32-bit range.
// Anything else gives nothing.
std::optional<std::int32_t> parse_int32(std::string_view text);

// A whole text as a float, read as std::from_chars reads one: an optional minus, decimal digits
// with an optional point and exponent, "inf", "infinity" or "nan" with an optional "(chars)",
// any case; the nearest float. No plus, blank or "0x"; a value beyond the float range, or one
// that is not zero but comes to zero, gives nothing. A NaN comes without a payload, with the
// sign written.
std::optional<float> parse_float(std::string_view text);

namespace detail {
// A positive finite value rounded to `limit` (1..15) significant digits, ties away from zero: its
// digits without trailing zeros and the decimal exponent of the first. Worked out in 128-bit
// integers (nothing where they cannot hold the value exactly) or by printf; the texts above use
// the first where it answers. For the test that holds the one to the other.
std::optional<std::pair<std::string, int>> significant_by_integers(double magnitude, int limit);
std::pair<std::string, int> significant_by_printf(double magnitude, int limit);
}  // namespace detail

}  // namespace platform::text
