// format_date with any pattern and any date whose month is one of the year (the other fields
// may be anything, even negative). Input: culture, month, year (two bytes), day, hour, minute,
// second (one signed byte each), then the pattern.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "check.h"
#include "platform/text/dates.h"

namespace {

using platform::LocalDateTime;
using platform::text::Culture;

constexpr std::size_t kHeader = 8;

const Culture& culture(std::uint8_t selector) {
  static const Culture cultures[] = {Culture::invariant_en_us(), *Culture::named("de-DE"), *Culture::named("fr-FR"),
                                     *Culture::named("ar-EG")};
  return cultures[selector % 4];
}

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xc2 && b <= 0xdf) {
      length = 2;
      code = b & 0x1fu;
    } else if (b >= 0xe0 && b <= 0xef) {
      length = 3;
      code = b & 0x0fu;
    } else if (b >= 0xf0 && b <= 0xf4) {
      length = 4;
      code = b & 0x07u;
    } else {
      return false;
    }
    if (i + length > s.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xc0u) != 0x80u) return false;
      code = (code << 6) | (next & 0x3fu);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xd800 && code <= 0xdfff))) ||
        (length == 4 && (code < 0x10000 || code > 0x10ffff)))
      return false;
    i += length;
  }
  return true;
}

// A byte as a two's complement number, -128 to 127: fields out of range on both sides.
int as_signed(std::uint8_t byte) { return byte < 128 ? byte : byte - 256; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[kHeader] = {};
  std::memcpy(header, data, std::min(size, kHeader));
  const std::string_view pattern =
      size > kHeader ? std::string_view(reinterpret_cast<const char*>(data) + kHeader, size - kHeader) : "";

  LocalDateTime when;
  when.month = 1 + header[1] % 12;
  when.year = static_cast<std::int16_t>(header[2] | header[3] << 8);
  when.day = as_signed(header[4]);
  when.hour = as_signed(header[5]);
  when.minute = as_signed(header[6]);
  when.second = as_signed(header[7]);
  const Culture& c = culture(header[0]);

  const std::string text = platform::text::format_date(when, pattern, c);

  // Literal text comes through untouched.
  if (pattern.find_first_of("MdyHms'") == std::string_view::npos)
    FUZZ_CHECK(text == pattern, "pattern \"%.*s\" gave \"%s\"", static_cast<int>(pattern.size()), pattern.data(),
               text.c_str());
  // Fields and quotes are ASCII, so the pattern is only ever cut between characters: a
  // well-formed pattern gives a well-formed text.
  if (is_utf8(pattern))
    FUZZ_CHECK(is_utf8(text), "pattern \"%.*s\" gave ill-formed \"%s\"", static_cast<int>(pattern.size()),
               pattern.data(), text.c_str());
  // Each field's text is bounded, so the text never grows beyond a small multiple of the pattern.
  FUZZ_CHECK(text.size() <= pattern.size() * 24, "pattern of %zu bytes gave %zu", pattern.size(), text.size());
  return 0;
}
