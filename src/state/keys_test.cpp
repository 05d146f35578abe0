#include "state/keys.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace state {
namespace {

// A slot is occupied only by one of the four codes exactly: the floats next to a code, the codes
// as doubles would round, zero of either sign and NaN are free.
TEST(SlotTier, OnlyTheExactCodesAreOccupied) {
  for (std::size_t t = 0; t < kTiers.size(); ++t) {
    const float code = kTiers[t].slot_code();
    EXPECT_EQ(slot_tier(code), static_cast<int>(t));
    EXPECT_TRUE(is_slot_code(code));
    for (const float near : {std::nextafter(code, 0.0f), std::nextafter(code, 2.0f)}) {
      EXPECT_EQ(slot_tier(near), -1) << near;
      EXPECT_FALSE(is_slot_code(near));
    }
  }
  for (const float free : {0.0f, -0.0f, 1.0f, 1.5f, -1.1f, std::numeric_limits<float>::quiet_NaN(),
                           std::bit_cast<float>(kTiers[0].slot_code_bits | 0x80000000u)})
    EXPECT_EQ(slot_tier(free), -1) << free;
}

}  // namespace
}  // namespace state
