/*
 * Checks the form encoder and decoder against fixed expected texts, then against each other. The
 * parameterized cases cover single components in both directions, and the two table-like tests
 * cover how fields are joined and how a body is split. The last test sends all 256 byte values
 * through both functions and also looks at the bytes of the encoded body itself.
 */
#include "platform/net/form_encoding.h"

#include <gtest/gtest.h>

#include "platform/testing/case_names.h"

namespace platform::net {
namespace {

struct ComponentCase {
  // A std::string rather than a C string, so the case built with an explicit length keeps its zero
  // byte.
  std::string raw;
  std::string encoded;
};

class FormComponentTest : public ::testing::TestWithParam<ComponentCase> {};

TEST_P(FormComponentTest, EncodesAndDecodesBack) {
  // Each direction is compared with the table rather than with the other, so matching mistakes in
  // both cannot cancel out.
  EXPECT_EQ(form_encode_component(GetParam().raw), GetParam().encoded);
  EXPECT_EQ(form_decode_component(GetParam().encoded), GetParam().raw);
}

// The browser serializer's cases: letters, digits and *-._ stay, a blank is "+", the rest is
// %XX of its UTF-8 bytes in uppercase hex.
INSTANTIATE_TEST_SUITE_P(Whatwg, FormComponentTest,
                         ::testing::Values(ComponentCase{"", ""}, ComponentCase{"AZaz09*-._", "AZaz09*-._"},
                                           ComponentCase{"a b", "a+b"}, ComponentCase{"a+b", "a%2Bb"},
                                           ComponentCase{"a=b&c", "a%3Db%26c"}, ComponentCase{"100%", "100%25"},
                                           ComponentCase{"~!'()", "%7E%21%27%28%29"},
                                           ComponentCase{"/?#[]@:;,$", "%2F%3F%23%5B%5D%40%3A%3B%2C%24"},
                                           ComponentCase{std::string("a\0b", 3), "a%00b"},
                                           ComponentCase{"line\r\nnext\n", "line%0D%0Anext%0A"},
                                           ComponentCase{"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},
                                           ComponentCase{"\xF0\x9F\x92\xA9", "%F0%9F%92%A9"},
                                           ComponentCase{"\x7F\xFF", "%7F%FF"},
                                           ComponentCase{"<br>R1: 0", "%3Cbr%3ER1%3A+0"}),
                         [](const auto& c) { return platform::testing::case_name(c.param.encoded); });

TEST(FormEncode, JoinsFieldsInOrderKeepingEmptyAndRepeatedOnes) {
  const std::vector<FormField> fields = {
      {"uid", "Ondrell : QZT Vantor Miner"}, {"apps", ""}, {"", "x"}, {"uid", "again"}};
  // An empty value leaves "apps=" and an empty name leaves "=x"; the second uid is neither merged
  // with the first nor moved next to it.
  EXPECT_EQ(form_encode(fields), "uid=Ondrell+%3A+QZT+Vantor+Miner&apps=&=x&uid=again");
  EXPECT_EQ(form_encode({}), "");
}

TEST(FormDecode, ParsesLikeBrowsers) {
  struct Case {
    std::string body;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  // Two cases show the order of steps: "a==b=" splits at its first = only, leaving "=b=" as the
  // value, and "%2B%20+" gives a plus and two blanks because a decoded plus is not read again as a
  // blank.
  const std::vector<Case> cases = {
      {"", {}},
      {"a=b", {{"a", "b"}}},
      {"a=b+c&d", {{"a", "b c"}, {"d", ""}}},
      {"&&a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},
      {"=b", {{"", "b"}}},
      {"a==b=", {{"a", "=b="}}},
      {"%41=%42%43", {{"A", "BC"}}},
      {"a=%f0%9f%92%a9", {{"a", "\xF0\x9F\x92\xA9"}}},
      {"a=%zz%2%", {{"a", "%zz%2%"}}},
      {"a=%2B%20+", {{"a", "+  "}}},
      {"b=2&a=1&b=3", {{"b", "2"}, {"a", "1"}, {"b", "3"}}},
  };
  for (const Case& c : cases) {
    // As pairs, one comparison covers count, order, names and values.
    std::vector<std::pair<std::string, std::string>> got;
    for (const FormField& f : form_decode(c.body)) got.emplace_back(f.name, f.value);
    EXPECT_EQ(got, c.fields) << c.body;
  }
}

TEST(FormEncode, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  // The counter is an int because an unsigned char would wrap before reaching 256 and loop
  // forever.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // The second field encodes as a lone "=", which is not an empty piece, so the decoder keeps it;
  // the third carries the separators themselves as data.
  const std::vector<FormField> fields = {{all, all}, {"", ""}, {"&=+%", " "}};
  const std::vector<FormField> back = form_decode(form_encode(fields));
  // Stops here on a wrong count, since the loop indexes fields by the size of back.
  ASSERT_EQ(back.size(), 3u);
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].name, fields[i].name);
    EXPECT_EQ(back[i].value, fields[i].value);
  }
  for (char c : form_encode(fields)) {
    // Where char is signed, bytes from 0x80 up would be negative, so the range is tested and
    // printed on the unsigned value.
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u > 0x20 && u < 0x7F) << "only printable ASCII goes on the wire, got " << int(u);
  }
}

}  // namespace
}  // namespace platform::net
