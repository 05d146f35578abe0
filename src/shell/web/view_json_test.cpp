/*
 * Checks the hand-written JSON writer by reading its output back with the JSON library. Strings
 * and finite numbers are compared as parsed values, while non-finite numbers and whole objects are
 * compared as exact text.
 */
#include "shell/web/view_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace shell::web {
namespace {

using nlohmann::json;

// What the page reads is what the JSON library reads: every text and number comes back as the
// library would have written it, bytes that are not UTF-8 replaced alike.
TEST(ViewJson, StringsReadBackAsTheLibraryWritesThem) {
  const std::string cases[] = {"",
                               "Balance: 0.00001 QZT",
                               "quote \" and backslash \\",
                               "lines\nand\ttabs\r\b\f",
                               std::string("nul \0 and \x01 \x1f \x7f", 17),
                               "caf\xc3\xa9 \xe2\x82\xac 12,50",
                               "bad \xff byte",
                               "cut \xe2\x82",
                               "\xc3"};
  for (const std::string& text : cases) {
    std::string out;
    append_json_string(out, text);
    const std::string library = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    // Parsing both sides compares the strings themselves, not how each writer spells its escapes.
    EXPECT_EQ(json::parse(out), json::parse(library)) << out;
  }
}

TEST(ViewJson, NumbersReadBackAsTheSameDouble) {
  // -0.0 is written as 0, which still compares equal. 123456789012345.0 takes the whole-number
  // path, while 2e15 and 1e20 are whole but past its 1e15 bound and use 17 digits.
  const double cases[] = {0,    -0.0, 1,       375,      -12,     12.5, double{0.1f},     double{33.333332f},
                          1e-7, 1e20, -1e-300, 4.9e-324, 1.0 / 3, 2e15, 123456789012345.0};
  for (const double number : cases) {
    std::string out;
    append_json_number(out, number);
    EXPECT_EQ(json::parse(out).get<double>(), number) << out;
  }
  for (const double number : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    std::string out;
    append_json_number(out, number);
    EXPECT_EQ(out, "null");
  }
}

TEST(ViewJson, ObjectsHoldTheirMembersInOrder) {
  std::string out;
  {
    // The inner scope matters: the closing brace is written by the destructor, so the text is
    // complete only after it.
    JsonObject o(out);
    o.add("id", std::uint32_t{4294967295u});
    // Without the const char* overload a literal would convert to bool and be written as true.
    o.add("v", "label");
    o.add("covered", true);
    o.add("box", 1.5);
    o.add_raw("list") += "[1,2]";
  }
  EXPECT_EQ(out, R"({"id":4294967295,"v":"label","covered":true,"box":1.5,"list":[1,2]})");
  std::string empty;
  { JsonObject o(empty); }
  EXPECT_EQ(empty, "{}");
}

}  // namespace
}  // namespace shell::web
