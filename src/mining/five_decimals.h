#pragma once
// The balance on the five-decimal grid, worked out again only when the stored value's bits
// change: the balance is read every frame but changes about once a second, and rounding is the
// dearest step of reading it.

#include <bit>
#include <cstdint>
#include <optional>

#include "platform/text/numbers.h"

namespace app {

class FiveDecimals {
 public:
  // platform::text::round_half_away(value, 5), exactly.
  double of(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    if (bits_ != bits) {
      rounded_ = platform::text::round_half_away(static_cast<double>(value), 5);
      bits_ = bits;
    }
    return rounded_;
  }

 private:
  std::optional<std::uint32_t> bits_;  // nothing before the first value
  double rounded_ = 0;
};

}  // namespace app
