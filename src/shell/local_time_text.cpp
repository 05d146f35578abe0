/*
 * Reads a fixed-width date and time in three steps: the length, then digits and separators at
 * fixed positions, then the ranges. The ranges come last because days_in_month indexes its table
 * by month and needs one from 1 to 12.
 */
#include "shell/local_time_text.h"

#include <charconv>

namespace shell {

namespace {

// Each character is checked first, because from_chars alone would take a minus sign or stop early
// at a letter.
bool digits(std::string_view text, std::size_t at, std::size_t n, int& out) {
  if (at + n > text.size()) return false;
  for (std::size_t i = at; i < at + n; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  std::from_chars(text.data() + at, text.data() + at + n, out);
  return true;
}

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<platform::LocalDateTime> parse_local_date_time(std::string_view text) {
  platform::LocalDateTime t;
  if (text.size() != 16 && text.size() != 19) return std::nullopt;
  if (!digits(text, 0, 4, t.year) || text[4] != '-' || !digits(text, 5, 2, t.month) || text[7] != '-' ||
      !digits(text, 8, 2, t.day) || (text[10] != 'T' && text[10] != ' ') || !digits(text, 11, 2, t.hour) ||
      text[13] != ':' || !digits(text, 14, 2, t.minute))
    return std::nullopt;
  // The short form skips this, so second keeps its initial value.
  if (text.size() == 19 && (text[16] != ':' || !digits(text, 17, 2, t.second))) return std::nullopt;
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) || t.hour > 23 ||
      t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

}  // namespace shell
