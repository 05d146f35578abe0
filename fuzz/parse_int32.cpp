// parse_int32 against a reference built on std::from_chars: any bytes, same answer.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "platform/text/numbers.h"

namespace {

std::optional<std::int32_t> reference(std::string_view text) {
  const std::string_view space = " \t\n\v\f\r";
  const auto begin = text.find_first_not_of(space);
  if (begin == std::string_view::npos) return std::nullopt;
  text = text.substr(begin, text.find_last_not_of(space) - begin + 1);
  // from_chars takes a minus but no plus; after a plus a digit must follow.
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = platform::text::parse_int32(text);
  const auto expected = reference(text);
  FUZZ_CHECK(parsed == expected, "input \"%.*s\": got %s, expected %s", static_cast<int>(size), text.data(),
             parsed ? std::to_string(*parsed).c_str() : "nothing",
             expected ? std::to_string(*expected).c_str() : "nothing");
  if (parsed) {
    // The decimal text of the result reads back as the same number.
    FUZZ_CHECK(platform::text::parse_int32(std::to_string(*parsed)) == parsed, "round trip of %d", *parsed);
  }
  return 0;
}
