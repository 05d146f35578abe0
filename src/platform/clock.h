#pragma once
// Local date and time, and the clocks that give it. Logic never reads the system clock itself.

#include <cstdint>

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

// The system's current local date and time.
LocalDateTime system_local_now();

}  // namespace platform
