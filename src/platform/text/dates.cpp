// Temporary: enough of the date patterns for the shop's receipts ("MMM d, yyyy H:mm").
#include "platform/text/dates.h"

#include <string>

namespace platform::text {

namespace {
std::string padded(int value, std::size_t width) {
  std::string s = std::to_string(value);
  return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}
}  // namespace

std::string format_date(const LocalDateTime& when, std::string_view pattern, const Culture& culture) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    switch (c) {
      case 'M': out += run >= 3 ? culture.month_abbreviation(when.month) : padded(when.month, run); break;
      case 'd': out += padded(when.day, run); break;
      case 'y': out += padded(when.year, run); break;
      case 'H': out += padded(when.hour, run); break;
      case 'm': out += padded(when.minute, run); break;
      case 's': out += padded(when.second, run); break;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

}  // namespace platform::text
