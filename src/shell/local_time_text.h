#pragma once
// Local dates and times as settings write them: ISO 8601 without a zone.

#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace shell {

// "2026-12-23T14:07:00", "2026-12-23T14:07" or with a blank for the T. Real calendar dates
// only; a zone or offset is refused, since the time is local.
std::optional<platform::LocalDateTime> parse_local_date_time(std::string_view text);

}  // namespace shell
