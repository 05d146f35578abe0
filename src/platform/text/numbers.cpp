// Temporary: enough of the number texts for the shop's countdown lines (whole numbers).
#include "platform/text/numbers.h"

#include <cmath>
#include <cstdio>

namespace platform::text {

namespace {
std::string general(double value, int digits, const Culture& culture) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
  std::string out;
  for (const char* p = buffer; *p != '\0'; ++p) {
    if (*p == '.') out += culture.decimal_separator();
    else out += *p;
  }
  return out;
}
}  // namespace

std::string float_text(float value, const Culture& culture) { return general(value, 7, culture); }
std::string double_text(double value, const Culture& culture) { return general(value, 15, culture); }

}  // namespace platform::text
