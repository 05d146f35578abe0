#pragma once
// Custom date patterns in the common notation, in a culture.

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/text/culture.h"

namespace platform::text {

// Formats with a custom pattern. Supported fields: "MMM" (abbreviated month), "MM", "M", "dd",
// "d", "yyyy", "HH", "H", "mm", "m", "ss", "s"; a doubled letter pads to two digits, "yyyy" to
// four. A run of a field letter of any other length ("yy", "MMMM") and every other character
// are copied as they are; text in single quotes is copied literally (an unclosed quote runs to
// the end). "MMM" needs a month of 1..12 and throws std::out_of_range otherwise.
std::string format_date(const LocalDateTime& when, std::string_view pattern, const Culture& culture);

}  // namespace platform::text
