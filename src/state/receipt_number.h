#pragma once
// One half of a receipt number, as the shop and the withdrawal both draw it.

#include <cstdint>

#include "platform/random.h"

namespace state {

// Nine digits: at least 100000000, below 999999999.
inline constexpr std::int32_t kReceiptLow = 100000000;
inline constexpr std::int32_t kReceiptHighExclusive = 999999999;

// Draws `value`; a draw equal to `last` is drawn once more, and that second draw stands even when
// it repeats `last` again. `last` then holds the value drawn.
inline void draw_receipt_half(platform::Random& random, std::int32_t& value, std::int32_t& last) {
  value = random.range(kReceiptLow, kReceiptHighExclusive);
  if (value == last) value = random.range(kReceiptLow, kReceiptHighExclusive);
  last = value;
}

}  // namespace state
