#pragma once
// Random integers for receipt numbers: seedable so tests and headless runs repeat exactly.

#include <cstdint>
#include <random>

namespace platform {

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  static Random from_system() {
    std::random_device device;
    return Random((std::uint64_t{device()} << 32) ^ device());
  }

  // A uniformly drawn integer with low <= n < high_exclusive; low when the range is empty.
  std::int32_t range(std::int32_t low, std::int32_t high_exclusive) {
    if (high_exclusive <= low) return low;
    const auto span = static_cast<std::uint64_t>(std::int64_t{high_exclusive} - low);
    // Rejection sampling keeps the draw unbiased and the same on every standard library.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t x;
    do {
      x = engine_();
    } while (x >= limit);
    return static_cast<std::int32_t>(std::int64_t{low} + static_cast<std::int64_t>(x % span));
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace platform
