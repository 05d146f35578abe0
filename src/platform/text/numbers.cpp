#include "platform/text/numbers.h"

// Sections: significant-digit rounding, composing the text, rounding to decimals, integer parse.

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace platform::text {

namespace {

constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;

// --- Significant-digit rounding -------------------------------------------------------------

// A positive number rounded to a few significant digits: d1.d2d3... x 10^exponent, trailing
// zeros removed.
struct Significant {
  std::array<char, kDoubleDigits> digits{};
  int count = 0;
  int exponent = 0;
};

// The exact value of `magnitude` as "d.ddde+XX" with `precision` digits after the point, rounded
// to nearest with ties to even: printf's %e, which to_chars with a precision is defined to
// match. printf is the C library's, in memory in every process already; libstdc++'s to_chars
// would read its own code and tables in. Returns the end of the text.
template <std::size_t N>
const char* scientific(std::array<char, N>& text, double magnitude, int precision) {
  const int n = std::snprintf(text.data(), text.size(), "%.*e", precision, magnitude);
  return text.data() + std::clamp(n, 0, static_cast<int>(text.size()) - 1);
}

// Splits "d.ddde+XX" (or "de+XX") as scientific() writes it.
void split_scientific(const char* first, const char* last, char* digits, int& count, int& exponent) {
  count = 0;
  const char* p = first;
  for (; p != last && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits[count++] = *p;
  std::from_chars(p + 1 + (p[1] == '+'), last, exponent);
}

// Whether the exact value, whose decimal exponent is `exponent`, has no digit other than zero
// after its first `kept` significant ones. Only asked of the rare candidates for a tie.
bool exact_within(double magnitude, int exponent, int kept) {
  int binary_exponent = 0;
  const double fraction = std::frexp(magnitude, &binary_exponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int lowest_bit = binary_exponent - 53 + std::countr_zero(mantissa);
  // m * 2^k with m odd and k < 0 is m * 5^-k * 10^k, and m * 5^-k is odd: the last digit
  // other than zero sits exactly at 10^k.
  if (lowest_bit < 0) return exponent - lowest_bit + 1 <= kept;
  // A whole number: short enough, or else its own digits tell (at most 309 of them).
  if (exponent + 1 <= kept) return true;
  std::array<char, 330> text{};
  const char* const end = scientific(text, magnitude, exponent);
  int seen = 0;
  for (const char* p = text.data(); p != end && *p != 'e'; ++p) {
    if (*p < '0' || *p > '9') continue;
    if (seen++ >= kept && *p != '0') return false;
  }
  return true;
}

// The same rounding in 128-bit integers, where they hold the value exactly: magnitude is m * 2^e,
// and m * 10^k / 2^-e (or m * 2^e / 10^-k) gives the first `limit` digits and the remainder that
// decides the rounding. Nothing where the powers would not fit (values below about 1e-8 at 15
// digits, 1e-16 at 7, or above about 1e38); about a tenth of the work of printf.
std::optional<Significant> round_significant_by_integers(double magnitude, int limit) {
  __extension__ using u128 = unsigned __int128;  // GCC's and clang's, on every target we build for
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int e = biased == 0 ? -1074 : biased - 1075;
  const int top_bit = 63 - std::countl_zero(m) + e;  // magnitude lies in [2^top_bit, 2^(top_bit+1))
  // floor(top_bit * log10(2)), give or take one: the loop below settles it.
  int k = limit - 1 - ((top_bit * 78913) >> 18);
  u128 limit_power = 1;
  for (int i = 0; i < limit; ++i) limit_power *= 10;
  for (int attempt = 0; attempt < 3; ++attempt) {
    u128 quotient = 0;
    bool round_up = false;
    if (k >= 0) {
      if (k > 22 || e >= 0 || -e > 127) return std::nullopt;
      u128 power = 1;
      for (int i = 0; i < k; ++i) power *= 10;
      const u128 scaled = u128{m} * power;  // m below 2^53, 10^22 below 2^74
      const int shift = -e;
      quotient = scaled >> shift;
      const u128 rest = scaled & ((u128{1} << shift) - 1);
      round_up = rest >= (u128{1} << (shift - 1));
    } else {
      if (-k > 38) return std::nullopt;
      u128 power = 1;
      for (int i = 0; i < -k; ++i) power *= 10;
      u128 numerator = m;
      u128 denominator = power;
      if (e >= 0) {
        if (e > 127 - 53) return std::nullopt;
        numerator <<= e;
      } else {
        const int shift = -e;
        if (shift > 127 || (power >> (128 - shift)) != 0) return std::nullopt;
        denominator <<= shift;
      }
      quotient = numerator / denominator;
      const u128 rest = numerator % denominator;
      round_up = rest >= denominator - rest;  // 2 * rest >= denominator, without overflow
    }
    if (quotient >= limit_power) {
      --k;  // one digit too many: the estimate was low
      continue;
    }
    if (quotient * 10 < limit_power) {
      ++k;  // one digit too few: the estimate was high
      continue;
    }
    if (round_up) ++quotient;
    int exponent = limit - 1 - k;
    if (quotient == limit_power) {  // 9.99... carried over to 10.0...
      quotient /= 10;
      ++exponent;
    }
    Significant out;
    for (int i = limit - 1; i >= 0; --i) {
      out.digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + static_cast<int>(quotient % 10));
      quotient /= 10;
    }
    out.count = limit;
    out.exponent = exponent;
    while (out.count > 1 && out.digits[static_cast<std::size_t>(out.count - 1)] == '0') --out.count;
    return out;
  }
  return std::nullopt;
}

// Rounds to `limit` significant digits; an exact tie, judged on the exact binary value, goes
// away from zero. scientific() already rounds the exact value correctly but breaks ties to even,
// so only a tie that it rounded down needs a correction.
Significant round_significant_by_printf(double magnitude, int limit) {
  Significant out;
  std::array<char, 40> text{};
  split_scientific(text.data(), scientific(text, magnitude, limit - 1), out.digits.data(), out.count, out.exponent);

  const bool rounded_to_even = (out.digits[static_cast<std::size_t>(limit - 1)] - '0') % 2 == 0;
  if (rounded_to_even) {
    // One digit more shows whether the value sits at (or just below) the midpoint above.
    std::array<char, kDoubleDigits + 1> longer{};
    int longer_count = 0;
    int longer_exponent = 0;
    split_scientific(text.data(), scientific(text, magnitude, limit), longer.data(), longer_count, longer_exponent);
    const bool at_midpoint = longer_exponent == out.exponent && longer[static_cast<std::size_t>(limit)] == '5' &&
                             std::equal(longer.begin(), longer.begin() + limit, out.digits.begin()) &&
                             exact_within(magnitude, longer_exponent, limit + 1);
    // The last digit is even, so one more never carries.
    if (at_midpoint) ++out.digits[static_cast<std::size_t>(limit - 1)];
  }
  while (out.count > 1 && out.digits[static_cast<std::size_t>(out.count - 1)] == '0') --out.count;
  return out;
}

Significant round_significant(double magnitude, int limit) {
  if (auto by_integers = round_significant_by_integers(magnitude, limit)) return *by_integers;
  return round_significant_by_printf(magnitude, limit);
}

// --- Composing the text ---------------------------------------------------------------------

std::string compose(bool negative, const Significant& s, int limit, const Culture& culture) {
  std::string out;
  if (negative) out += '-';
  const std::string_view digits(s.digits.data(), static_cast<std::size_t>(s.count));
  const std::string& separator = culture.decimal_separator();
  // The rounded value decides: below 0.0001 or more integer digits than the limit.
  if (s.exponent <= -5 || s.exponent >= limit) {
    out += digits[0];
    if (digits.size() > 1) {
      out += separator;
      out += digits.substr(1);
    }
    out += 'E';
    out += s.exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(s.exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  } else if (s.exponent >= 0) {
    const auto integer_digits = static_cast<std::size_t>(s.exponent) + 1;
    if (digits.size() <= integer_digits) {
      out += digits;
      out.append(integer_digits - digits.size(), '0');
    } else {
      out += digits.substr(0, integer_digits);
      out += separator;
      out += digits.substr(integer_digits);
    }
  } else {
    out += '0';
    out += separator;
    out.append(static_cast<std::size_t>(-s.exponent - 1), '0');
    out += digits;
  }
  return out;
}

std::string decimal_text(double value, int limit, const Culture& culture) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";  // negative zero too
  return compose(std::signbit(value), round_significant(std::fabs(value), limit), limit, culture);
}

// --- Rounding to decimals -------------------------------------------------------------------

constexpr int kMaxDecimals = 15;
constexpr std::array<double, kMaxDecimals + 1> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// From 2^52 on every double is a whole number: nothing is left to round.
constexpr double kAllWhole = 4503599627370496.0;

}  // namespace

namespace detail {

namespace {
std::pair<std::string, int> as_pair(const Significant& s) {
  return {std::string(s.digits.data(), static_cast<std::size_t>(s.count)), s.exponent};
}
}  // namespace

std::optional<std::pair<std::string, int>> significant_by_integers(double magnitude, int limit) {
  const std::optional<Significant> s = round_significant_by_integers(magnitude, limit);
  if (!s) return std::nullopt;
  return as_pair(*s);
}

std::pair<std::string, int> significant_by_printf(double magnitude, int limit) {
  return as_pair(round_significant_by_printf(magnitude, limit));
}

}  // namespace detail

std::string float_text(float value, const Culture& culture) {
  return decimal_text(static_cast<double>(value), kFloatDigits, culture);
}

std::string double_text(double value, const Culture& culture) { return decimal_text(value, kDoubleDigits, culture); }

double round_half_away(double value, int decimals) {
  if (decimals < 0 || decimals > kMaxDecimals) throw std::out_of_range("round_half_away: decimals must be 0..15");
  const double scaled = value * kPowersOfTen[static_cast<std::size_t>(decimals)];
  // At 2^52 and above the scaled value has no fraction, and dividing back would only add an
  // error (or give infinity where the multiplication overflowed): the value is already on the
  // grid. NaN and the infinities come back unchanged through the same test.
  if (!(std::fabs(scaled) < kAllWhole)) return value;
  // modf's split, done in 64-bit integers below 2^52 where it is exact; the sign kept for a
  // zero integer part. (modf would read libm's constants in for this alone.)
  double integer = std::copysign(static_cast<double>(static_cast<std::int64_t>(scaled)), scaled);
  const double fraction = scaled - integer;
  if (std::fabs(fraction) >= 0.5) integer += std::copysign(1.0, fraction);
  return integer / kPowersOfTen[static_cast<std::size_t>(decimals)];
}

// --- Integer parse --------------------------------------------------------------------------

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool same_letters(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// "nan" alone or "nan(" letters, digits and underscores ")".
bool is_nan_word(std::string_view text) {
  if (text.size() < 3 || !same_letters(text.substr(0, 3), "nan")) return false;
  const std::string_view rest = text.substr(3);
  if (rest.empty()) return true;
  if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return false;
  return std::all_of(rest.begin() + 1, rest.end() - 1,
                     [](char c) { return is_digit(c) || c == '_' || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); });
}

}  // namespace

std::optional<float> parse_float(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view body = text.substr(negative ? 1 : 0);
  if (same_letters(body, "inf") || same_letters(body, "infinity"))
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  if (is_nan_word(body)) return std::copysign(std::numeric_limits<float>::quiet_NaN(), negative ? -1.0F : 1.0F);
  // Digits, an optional point and digits, at least one digit in all; then an optional exponent.
  std::size_t at = 0;
  bool nonzero = false;
  std::size_t digits = 0;
  const auto take_digits = [&] {
    for (; at < body.size() && is_digit(body[at]); ++at, ++digits) nonzero = nonzero || body[at] != '0';
  };
  take_digits();
  if (at < body.size() && body[at] == '.') {
    ++at;
    take_digits();
  }
  if (digits == 0) return std::nullopt;
  if (at < body.size() && (body[at] == 'e' || body[at] == 'E')) {
    ++at;
    if (at < body.size() && (body[at] == '+' || body[at] == '-')) ++at;
    const std::size_t exponent_start = at;
    while (at < body.size() && is_digit(body[at])) ++at;
    if (at == exponent_start) return std::nullopt;
  }
  if (at != body.size()) return std::nullopt;
  // The text is now of the form both readers share; the C library's reads it in the program's
  // "C" numeric locale, which nothing changes.
  const std::string copy(text);
  const float value = std::strtof(copy.c_str(), nullptr);
  if (std::isinf(value) || (value == 0 && nonzero)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> parse_int32(std::string_view text) {
  // The white space of the common integer parse: tab, line feed, vertical tab, form feed,
  // carriage return and blank.
  const auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  text = text.substr(begin, end - begin);

  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate the magnitude in 64 bits and stop as soon as it leaves the 32-bit range, so
  // any number of digits (leading zeros included) is safe.
  constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kLimit) return std::nullopt;
  }
  const std::int64_t result = negative ? -magnitude : magnitude;
  if (result > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(result);
}

}  // namespace platform::text
