/*
 * Holds escape_text to a table of inputs and exact outputs, first with quotes left alone, then
 * once with them escaped.
 */
#include "platform/text/escaped_text.h"

#include <gtest/gtest.h>

namespace platform::text {
namespace {

TEST(EscapedText, EveryCharacterThatCouldBreakOrFakeALineIsEscaped) {
  const struct {
    // A view with a given length can carry a nul, which would end a plain literal early.
    std::string_view text;
    std::string_view escaped;
  } rows[] = {
      {"plain text, 1,5 QZT", "plain text, 1,5 QZT"},
      {"one\ntwo", R"(one\ntwo)"},
      {"crlf\r\n", R"(crlf\r\n)"},
      {R"(C:\path\n)", R"(C:\\path\\n)"},  // a backslash stays apart from the escapes it writes
      {"tab\there", R"(tab\there)"},
      {"bell\x07 del\x7F", R"(bell\u0007 del\u007F)"},
      {std::string_view("nul\0end", 7), R"(nul\u0000end)"},
      {"say \"hi\"", "say \"hi\""},
      {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"},
  };
  // The default leaves quotes as they are; a failure prints the raw input to tell which row broke.
  for (const auto& r : rows) EXPECT_EQ(escape_text(r.text), r.escaped) << r.text;
  EXPECT_EQ(escape_text("say \"hi\"\n", EscapeQuotes::Yes), R"(say \"hi\"\n)");
}

}  // namespace
}  // namespace platform::text
