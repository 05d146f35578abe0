#pragma once
// Label texts that the main screen rebuilds only when what they show changes.
//
// The refresh runs every frame but its numbers and the date change seldom; these keep the last
// text so that a frame with nothing new formats nothing. The values themselves are still read
// every frame: a text is a function of the value (and culture), not a copy of the stored state.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/text/culture.h"

namespace app {

// prefix + default decimal text of a 32-bit value + suffix.
class NumberText {
 public:
  NumberText(std::string_view prefix, std::string_view suffix) : prefix_(prefix), suffix_(suffix) {}
  const std::string& of(float value, const platform::text::Culture& culture);

 private:
  std::string prefix_;
  std::string suffix_;
  std::string text_;
  std::uint32_t bits_ = 0;
  const platform::text::Culture* culture_ = nullptr;  // null until the first text is built
};

// A date pattern without seconds, formatted again only when the local minute changes.
class MinuteDateText {
 public:
  explicit MinuteDateText(std::string_view pattern) : pattern_(pattern) {}
  const std::string& of(const platform::LocalDateTime& now, const platform::text::Culture& culture);

 private:
  std::string pattern_;
  std::string text_;
  platform::LocalDateTime minute_;
  const platform::text::Culture* culture_ = nullptr;
};

}  // namespace app
