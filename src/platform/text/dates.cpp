// Temporary: the custom date patterns, with the culture's month abbreviations.
#include "platform/text/dates.h"

namespace platform::text {

namespace {
std::string number(int value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}
}  // namespace

std::string format_date(const LocalDateTime& when, std::string_view pattern, const Culture& culture) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      const std::size_t close = pattern.find('\'', i + 1);
      const std::size_t stop = close == std::string_view::npos ? pattern.size() : close;
      out.append(pattern.substr(i + 1, stop - i - 1));
      i = stop == pattern.size() ? stop : stop + 1;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    switch (c) {
      case 'M':
        out += run >= 3 ? culture.month_abbreviation(when.month) : number(when.month, run);
        break;
      case 'd': out += number(when.day, run); break;
      case 'y': out += number(when.year, run); break;
      case 'H': out += number(when.hour, run); break;
      case 'm': out += number(when.minute, run); break;
      case 's': out += number(when.second, run); break;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

}  // namespace platform::text
