// Interim number texts on printf's general format; enough for the cases the app's tests use.
#include "platform/text/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform::text {

namespace {
// printf's %g already switches to exponent form below 1E-04 and from `digits` integer digits on,
// and drops trailing zeros; what remains is the "E+05" exponent and the culture's separator.
std::string general_text(double value, int digits, const Culture& culture) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (buffer[i] == '.')
      out += culture.decimal_separator();
    else
      out += buffer[i];
  }
  return out;
}
}  // namespace

std::string float_text(float value, const Culture& culture) {
  return general_text(static_cast<double>(value), 7, culture);
}

std::string double_text(double value, const Culture& culture) { return general_text(value, 15, culture); }

double round_half_away(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  double whole = std::trunc(scaled);
  if (std::fabs(scaled - whole) >= 0.5) whole += scaled < 0 ? -1.0 : 1.0;
  return whole / scale;
}

std::optional<std::int32_t> parse_int32(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace platform::text
