// Interim custom date patterns: the fields the app's patterns use, the culture's month names.
#include "platform/text/dates.h"

#include <cstdio>

namespace platform::text {

namespace {
void append_number(std::string& out, int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  out += buffer;
}
}  // namespace

std::string format_date(const LocalDateTime& when, std::string_view pattern, const Culture& culture) {
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'') {
      const std::size_t close = pattern.find('\'', i + 1);
      const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
      out += pattern.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    switch (c) {
      case 'M':
        if (run >= 3)
          out += culture.month_abbreviation(when.month);
        else
          append_number(out, when.month, static_cast<int>(run));
        break;
      case 'd': append_number(out, when.day, static_cast<int>(run)); break;
      case 'y': append_number(out, when.year, static_cast<int>(run)); break;
      case 'H': append_number(out, when.hour, static_cast<int>(run)); break;
      case 'm': append_number(out, when.minute, static_cast<int>(run)); break;
      case 's': append_number(out, when.second, static_cast<int>(run)); break;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

}  // namespace platform::text
