#pragma once
// Local date and time, and the clocks that give it. Logic never reads the system clock itself.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
};

// Adds whole seconds to a local date and time (proleptic Gregorian calendar, no time zone).
LocalDateTime add_seconds(const LocalDateTime& start, std::int64_t seconds);

// "2026-12-23T14:07:00", "2026-12-23T14:07" or either with a blank for the T, years 0001 to
// 9999. Real calendar dates only; a zone or offset is refused, since the time is local.
std::optional<LocalDateTime> parse_iso_local(std::string_view text);
// "2026-12-23T14:07:00": what parse_iso_local reads back.
std::string iso_local_text(const LocalDateTime& t);

// The system's current local date and time; the local date and time of `seconds` since the epoch.
LocalDateTime system_local_now();
LocalDateTime system_local_at(std::time_t seconds);

}  // namespace platform
