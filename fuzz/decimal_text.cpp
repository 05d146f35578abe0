// float_text and double_text against a reference that rounds the exact decimal expansion (from
// printf) by hand, and round_half_away against its bounds. The input's bytes are the number:
// the first byte picks the culture and the decimals, the next eight are a double, and the same
// bytes read as two floats; the first five bytes also make a short binary fraction.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "check.h"
#include "platform/text/numbers.h"

namespace {

using platform::text::Culture;

const Culture& culture(std::uint8_t selector) {
  static const Culture cultures[] = {Culture::invariant_en_us(), *Culture::named("de-DE"), *Culture::named("fr-FR")};
  return cultures[selector % 3];
}

// The text as it should be: every digit of the exact value, rounded half away from zero at
// `limit` significant digits, then laid out.
std::string reference(double value, int limit, const std::string& separator) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";
  // 800 digits after the point hold every digit of any double exactly.
  char exact[1024];
  std::snprintf(exact, sizeof exact, "%.800e", std::fabs(value));
  std::string digits;
  const char* p = exact;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exponent = std::atoi(p + 1);
  const bool up = digits[static_cast<std::size_t>(limit)] >= '5';
  digits.resize(static_cast<std::size_t>(limit));
  if (up) {
    int i = limit - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = value < 0 ? "-" : "";
  if (exponent < -4 || exponent >= limit) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += separator + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + tail;
  }
  if (exponent < 0) return out + "0" + separator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
  return out + digits.substr(0, whole) + separator + digits.substr(whole);
}

void check_round(double value, int decimals) {
  const double rounded = platform::text::round_half_away(value, decimals);
  if (!std::isfinite(value)) {
    FUZZ_CHECK(std::isnan(value) ? std::isnan(rounded) : rounded == value, "%a to %d gave %a", value, decimals,
               rounded);
    return;
  }
  FUZZ_CHECK(std::isfinite(rounded), "%a to %d gave %a", value, decimals, rounded);
  // Never further than half a unit of the last decimal (with slack for the multiplication's
  // own rounding) and never across zero.
  const long double unit = std::pow(10.0L, -decimals);
  const long double distance = std::fabs(static_cast<long double>(rounded) - static_cast<long double>(value));
  FUZZ_CHECK(distance <= unit / 2 * (1 + 1e-9L) + std::fabs(static_cast<long double>(value)) * 1e-15L,
             "%a to %d gave %a", value, decimals, rounded);
  FUZZ_CHECK(rounded == 0 || std::signbit(rounded) == std::signbit(value), "%a to %d gave %a", value, decimals,
             rounded);
  // Rounding again changes nothing, as long as the scaled value has bits to spare below the
  // unit: close to 2^52 the multiplication itself can land on a half and move one more unit.
  if (std::fabs(static_cast<long double>(value)) / unit < 0x1p50L) {
    const double again = platform::text::round_half_away(rounded, decimals);
    FUZZ_CHECK(again == rounded, "%a to %d gave %a, then %a", value, decimals, rounded, again);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Culture& c = culture(data[0]);
  const int decimals = (data[0] >> 2) % 16;
  std::uint8_t bytes[8] = {};
  std::memcpy(bytes, data + 1, std::min<std::size_t>(size - 1, sizeof bytes));

  double d = 0;
  std::memcpy(&d, bytes, sizeof d);
  const std::string d_text = platform::text::double_text(d, c);
  const std::string d_expected = reference(d, 15, c.decimal_separator());
  FUZZ_CHECK(d_text == d_expected, "double %a: got \"%s\", expected \"%s\"", d, d_text.c_str(), d_expected.c_str());
  check_round(d, decimals);

  // Random bit patterns almost never sit on a tie; short binary fractions often do
  // (1234.5625 is 19753 / 16), so the first four bytes also make one of those.
  std::int32_t numerator = 0;
  std::memcpy(&numerator, bytes, sizeof numerator);
  const double dyadic = std::ldexp(static_cast<double>(numerator), -(bytes[4] % 40));
  const std::string y_text = platform::text::double_text(dyadic, c);
  const std::string y_expected = reference(dyadic, 15, c.decimal_separator());
  FUZZ_CHECK(y_text == y_expected, "double %a: got \"%s\", expected \"%s\"", dyadic, y_text.c_str(),
             y_expected.c_str());

  const float dyadic_float = std::ldexp(static_cast<float>(numerator % (1 << 24)), -(bytes[4] % 40));
  for (int which = 0; which < 3; ++which) {
    float f = dyadic_float;
    if (which < 2) std::memcpy(&f, bytes + 4 * which, sizeof f);
    const std::string f_text = platform::text::float_text(f, c);
    const std::string f_expected = reference(static_cast<double>(f), 7, c.decimal_separator());
    FUZZ_CHECK(f_text == f_expected, "float %a: got \"%s\", expected \"%s\"", static_cast<double>(f), f_text.c_str(),
               f_expected.c_str());
    // The balance path: a widened float rounded to five decimals and narrowed again.
    check_round(static_cast<double>(f), 5);
  }
  return 0;
}
