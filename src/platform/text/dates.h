#pragma once
// Custom date patterns in the common notation, in a culture.

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/text/culture.h"

namespace platform::text {

// Formats with a custom pattern. Supported fields: "MMM" (abbreviated month), "MM", "M", "dd",
// "d", "yyyy", "HH", "H", "mm", "m", "ss", "s"; other characters are copied; text in single
// quotes is copied literally.
std::string format_date(const LocalDateTime& when, std::string_view pattern, const Culture& culture);

}  // namespace platform::text
