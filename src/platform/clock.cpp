/*
 * Converts between calendar fields, ISO text and system time. Parsing checks fixed positions first
 * and the calendar afterwards; the arithmetic works on a count of days, so it needs no table of
 * month lengths. Only the system_local functions depend on the machine's time zone.
 */
#include "platform/clock.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Checks each character first, because from_chars alone would take a minus sign or stop early at a
// letter. On false, out keeps its value.
bool digits(std::string_view text, std::size_t at, std::size_t n, int& out) {
  if (at + n > text.size()) return false;
  for (std::size_t i = at; i < at + n; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  std::from_chars(text.data() + at, text.data() + at + n, out);
  return true;
}

}  // namespace

LocalDateTime add_seconds(const LocalDateTime& start, std::int64_t seconds) {
  const year_month_day date{std::chrono::year{start.year}, std::chrono::month{static_cast<unsigned>(start.month)},
                            std::chrono::day{static_cast<unsigned>(start.day)}};
  const std::int64_t total = start.hour * 3600 + start.minute * 60 + start.second + seconds;
  // Floor division: a negative total reaches back into the days before.
  const std::int64_t whole_days = total / 86400 - (total % 86400 < 0 ? 1 : 0);
  // Adding -11 to 00:00:10 makes total -1, whole_days -1 and rest 86399, which is 23:59:59 of the
  // day before.
  const std::int64_t rest = total - whole_days * 86400;
  const year_month_day moved{sys_days(date) + days(whole_days)};
  LocalDateTime out;
  out.year = static_cast<int>(moved.year());
  out.month = static_cast<int>(static_cast<unsigned>(moved.month()));
  out.day = static_cast<int>(static_cast<unsigned>(moved.day()));
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>(rest / 60 % 60);
  out.second = static_cast<int>(rest % 60);
  return out;
}

std::optional<LocalDateTime> parse_iso_local(std::string_view text) {
  LocalDateTime t;
  // The two lengths are the forms without and with seconds; checking them first also keeps the
  // fixed indexes below in bounds.
  if (text.size() != 16 && text.size() != 19) return std::nullopt;
  if (!digits(text, 0, 4, t.year) || text[4] != '-' || !digits(text, 5, 2, t.month) || text[7] != '-' ||
      !digits(text, 8, 2, t.day) || (text[10] != 'T' && text[10] != ' ') || !digits(text, 11, 2, t.hour) ||
      text[13] != ':' || !digits(text, 14, 2, t.minute))
    return std::nullopt;
  if (text.size() == 19 && (text[16] != ':' || !digits(text, 17, 2, t.second))) return std::nullopt;
  const year_month_day date{std::chrono::year{t.year}, std::chrono::month{static_cast<unsigned>(t.month)},
                            std::chrono::day{static_cast<unsigned>(t.day)}};
  // digits admits no sign, so the time fields need only upper bounds. Year 0 passes date.ok() and
  // is refused on its own.
  if (t.year < 1 || !date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

std::string iso_local_text(const LocalDateTime& t) {
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return out;
}

LocalDateTime system_local_now() { return system_local_at(std::time(nullptr)); }

LocalDateTime system_local_at(std::time_t seconds) {
  std::tm tm{};
  localtime_r(&seconds, &tm);
  // tm counts years from 1900 and months from 0, so 126 and 11 become 2026 and 12.
  return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace platform
