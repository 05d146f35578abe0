#include "platform/text/dates.h"

#include <string>

namespace platform::text {

namespace {

bool is_field_letter(char c) { return c == 'M' || c == 'd' || c == 'y' || c == 'H' || c == 'm' || c == 's'; }

// A number with at least `width` digits, zero-padded after any minus sign.
void append_number(std::string& out, int value, std::size_t width) {
  std::string digits = std::to_string(value);
  const bool negative = value < 0;
  const std::size_t length = digits.size() - (negative ? 1 : 0);
  if (length < width) digits.insert(negative ? 1 : 0, width - length, '0');
  out += digits;
}

// Writes one run of a field letter; false when the run is no supported field.
bool append_field(std::string& out, char letter, std::size_t run, const LocalDateTime& when, const Culture& culture) {
  switch (letter) {
    case 'M':
      if (run == 3) {
        out += culture.month_abbreviation(when.month);
        return true;
      }
      if (run > 2) return false;
      append_number(out, when.month, run);
      return true;
    case 'y':
      if (run != 4) return false;
      append_number(out, when.year, run);
      return true;
    default: {
      if (run > 2) return false;
      const int value = letter == 'd'   ? when.day
                        : letter == 'H' ? when.hour
                        : letter == 'm' ? when.minute
                                        : when.second;
      append_number(out, value, run);
      return true;
    }
  }
}

}  // namespace

std::string format_date(const LocalDateTime& when, std::string_view pattern, const Culture& culture) {
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'') {
      // A quoted literal runs to the next quote, or to the end when none follows.
      const std::size_t close = pattern.find('\'', i + 1);
      const std::size_t stop = close == std::string_view::npos ? pattern.size() : close;
      out += pattern.substr(i + 1, stop - i - 1);
      i = close == std::string_view::npos ? pattern.size() : close + 1;
      continue;
    }
    if (!is_field_letter(c)) {
      out += c;
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    if (!append_field(out, c, run, when, culture)) out += pattern.substr(i, run);
    i += run;
  }
  return out;
}

}  // namespace platform::text
