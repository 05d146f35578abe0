#pragma once
// Receipt numbers, as the shop and the withdrawal both draw them: two halves of nine digits.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

// The two halves of a receipt number, each drawn beside the one drawn before it. When each half
// is drawn is the caller's to say: the order of the draws is what a seeded run shows.
class ReceiptPair {
 public:
  void draw_first(platform::Random& random) { draw_receipt_half(random, first_, previous_first_); }
  void draw_second(platform::Random& random) { draw_receipt_half(random, second_, previous_second_); }
  // The prefix, then the two halves: "GXM" "123456789" "987654321".
  std::string number(std::string_view prefix) const {
    return std::string(prefix) + std::to_string(first_) + std::to_string(second_);
  }
  std::pair<std::int32_t, std::int32_t> halves() const { return {first_, second_}; }

 private:
  std::int32_t first_ = 0;
  std::int32_t previous_first_ = 0;
  std::int32_t second_ = 0;
  std::int32_t previous_second_ = 0;
};

}  // namespace state
