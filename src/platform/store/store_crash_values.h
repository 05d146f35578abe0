#pragma once
// One generation of values for the crash test: every key of all three kinds derives from one
// counter, so a store that mixed two saves, or kept part of one, shows it.

#include <bit>
#include <cstdint>
#include <string>

#include "platform/prefs.h"

namespace platform::store::testing {

inline constexpr int kCrashKeysPerKind = 4;

inline std::uint32_t mix(std::uint32_t n, std::uint32_t k) {
  std::uint32_t x = n * 0x9E3779B1u ^ (k + 1) * 0x85EBCA77u;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  return x;
}

// The first text spans several pages at times, so a save writes a varying number of them.
inline std::string crash_text(std::uint32_t n, std::uint32_t k) {
  const std::uint32_t limit = k == 0 ? 40000 : 3000;
  std::string text(mix(n, k + 100) % limit, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>((n + k + i) % 256);
  return text;
}

inline void set_generation(PrefStore& store, std::int32_t n) {
  const auto u = static_cast<std::uint32_t>(n);
  store.set_int("counter", n);
  for (std::uint32_t k = 0; k < kCrashKeysPerKind; ++k) {
    const std::string tag = std::to_string(k);
    store.set_int("i" + tag, std::bit_cast<std::int32_t>(mix(u, k)));
    store.set_float("f" + tag, std::bit_cast<float>(mix(u, k + 50)));
    store.set_string("s" + tag, crash_text(u, k));
  }
}

// Empty when every key holds generation `n`; otherwise the first key that does not.
inline std::string generation_mismatch(const PrefStore& store, std::int32_t n) {
  const auto u = static_cast<std::uint32_t>(n);
  if (store.get_int("counter") != n) return "counter";
  for (std::uint32_t k = 0; k < kCrashKeysPerKind; ++k) {
    const std::string tag = std::to_string(k);
    if (store.get_int("i" + tag) != std::bit_cast<std::int32_t>(mix(u, k))) return "i" + tag;
    if (std::bit_cast<std::uint32_t>(store.get_float("f" + tag)) != mix(u, k + 50)) return "f" + tag;
    if (store.get_string("s" + tag) != crash_text(u, k)) return "s" + tag;
  }
  return {};
}

}  // namespace platform::store::testing
