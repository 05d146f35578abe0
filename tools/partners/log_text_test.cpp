#include "log_text.h"

#include <gtest/gtest.h>

namespace partners {
namespace {

TEST(LogText, EverythingAPeerSendsStaysOnItsLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"/vantorminer/info.txt", "/vantorminer/info.txt"},
      {"a\nqzt-partners: forged", "a\\nqzt-partners: forged"},
      {"\r\t\\", "\\r\\t\\\\"},
      {"\x1b[2J", "\\u001B[2J"},
      {std::string("nul\0byte", 8), "nul\\u0000byte"},
      {"\x7f", "\\u007F"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82"},
      {"\xC2\x9B"
       "31m",
       "\\u009B31m"},
      {"\xE9t\xC3\xA9", "\\u00E9t\xC3\xA9"},
      {"\xC0\xAF", "\\u00C0\\u00AF"},
      {"\xED\xA0\x80", "\\u00ED\\u00A0\\u0080"},
      {"\xF4\x90\x80\x80", "\\u00F4\\u0090\\u0080\\u0080"},
      {"\xE2\x82", "\\u00E2\\u0082"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(escape_log_text(text), escaped) << escaped;
}

}  // namespace
}  // namespace partners
