#include "platform/net/utf8.h"

#include <cstddef>
#include <cstdint>

namespace platform::net {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadByte {
  int continuations;   // how many continuation bytes follow; -1 when it cannot start a sequence
  std::uint8_t lower;  // the range of the first continuation byte; later ones are 80..BF
  std::uint8_t upper;
};

// The ranges of well-formed UTF-8: E0 and F0 exclude overlongs, ED excludes surrogates and F4
// stops at U+10FFFF.
LeadByte classify(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b < 0x80) {
      std::size_t end = i + 1;
      while (end < n && static_cast<std::uint8_t>(bytes[end]) < 0x80) ++end;
      out.append(bytes.substr(i, end - i));
      i = end;
      continue;
    }
    const LeadByte lead = classify(b);
    if (lead.continuations < 0) {
      out.append(kReplacement);
      ++i;
      continue;
    }
    // Accept continuation bytes while they fit; the first misfit is not consumed, so it starts
    // the next sequence (or becomes its own replacement).
    std::size_t k = 1;
    std::uint8_t lower = lead.lower;
    std::uint8_t upper = lead.upper;
    while (k <= static_cast<std::size_t>(lead.continuations) && i + k < n) {
      const auto c = static_cast<std::uint8_t>(bytes[i + k]);
      if (c < lower || c > upper) break;
      lower = 0x80;
      upper = 0xBF;
      ++k;
    }
    if (k == static_cast<std::size_t>(lead.continuations) + 1) {
      out.append(bytes.substr(i, k));
    } else {
      out.append(kReplacement);
    }
    i += k;
  }
  return out;
}

}  // namespace platform::net
