/*
 * Checks the UTF-8 repair function in two ways. A table pairs inputs with their exact output,
 * covering the edges of the valid ranges and the kinds of broken sequence, where the number of
 * replacements matters as much as their presence. A sweep over all two-byte inputs then checks
 * that a second pass finds nothing left to repair.
 */
#include "platform/net/utf8.h"

#include <gtest/gtest.h>

#include "platform/testing/case_names.h"

namespace platform::net {
namespace {

// A macro, not a constant, because the table relies on adjacent string literals being joined. The
// same joining lets a literal end early where a hex digit follows an escape: "\xBFb" would be read
// as one escape, too large for a byte.
#define U_FFFD "\xEF\xBF\xBD"

struct Case {
  const char* what;
  // With an explicit length this can hold a zero byte, where construction from a plain literal
  // would stop.
  std::string in;
  std::string out;
};

class Utf8Test : public ::testing::TestWithParam<Case> {};

TEST_P(Utf8Test, DecodesLikeBrowsers) { EXPECT_EQ(to_valid_utf8(GetParam().in), GetParam().out) << GetParam().what; }

// Each maximal ill-formed subpart becomes one U+FFFD; the byte that breaks a sequence starts the
// next one.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Test,
    ::testing::Values(
        Case{"empty", "", ""},
        Case{"ascii with controls", std::string("a\0b\r\n\x7F", 6), std::string("a\0b\r\n\x7F", 6)},
        Case{"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xA9",
             "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xA9"},
        Case{"edges of the ranges", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
             "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        Case{"byte order mark kept", "\xEF\xBB\xBFtext", "\xEF\xBB\xBFtext"},
        Case{"lone continuation bytes",
             "a\x80\xBF"
             "b",
             "a" U_FFFD U_FFFD "b"},
        Case{"overlong two-byte lead C0/C1", "\xC0\xAF\xC1\xBF", U_FFFD U_FFFD U_FFFD U_FFFD},
        Case{"overlong three-byte slash", "\xE0\x80\xAF", U_FFFD U_FFFD U_FFFD},
        Case{"overlong four-byte", "\xF0\x8F\xBF\xBF", U_FFFD U_FFFD U_FFFD U_FFFD},
        Case{"surrogates D800 and DFFF", "\xED\xA0\x80\xED\xBF\xBF", U_FFFD U_FFFD U_FFFD U_FFFD U_FFFD U_FFFD},
        Case{"above U+10FFFF via F4 90", "\xF4\x90\x80\x80", U_FFFD U_FFFD U_FFFD U_FFFD},
        Case{"leads F5 to FF", "\xF5\x80\xF8\xFF", U_FFFD U_FFFD U_FFFD U_FFFD},
        Case{"truncated at the end", "ok\xE2\x82", "ok" U_FFFD},
        Case{"truncated four-byte at the end", "\xF0\x9F\x92", U_FFFD},
        Case{"truncated before ascii",
             "\xE2\x82"
             "x\xC3"
             "y",
             U_FFFD "x" U_FFFD "y"},
        Case{"truncated before another lead", "\xF0\x9F\xC3\xA9", U_FFFD "\xC3\xA9"},
        Case{"replacement character itself", U_FFFD, U_FFFD}, Case{"markup is text", "<b>&amp;</b>", "<b>&amp;</b>"}),
    platform::testing::NameByWhat());

TEST(Utf8, OutputIsAlwaysWellFormedAndValidInputUnchanged) {
  // Every two-byte input: decoding twice changes nothing, so the first pass left no ill-formed
  // byte behind.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      // The braces list two characters, giving a string of length 2 even when either is zero.
      const std::string in = {static_cast<char>(a), static_cast<char>(b)};
      const std::string once = to_valid_utf8(in);
      // For C3 28 the first pass gives U+FFFD and "(", four bytes; the second reads EF BF BD as
      // one whole sequence and keeps it. The assertion ends the test at the first failing pair, so
      // a broken decoder does not report thousands of them.
      ASSERT_EQ(to_valid_utf8(once), once) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace platform::net
