// The sinks that write text out keep every log line one line: a fetched document's line breaks
// cannot write a line of their own (one that reads "Email sent successfully.", say), nor can its
// terminal controls reach a terminal raw.

#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

const struct {
  std::string_view line;
  std::string_view written;
} kLines[] = {
    {"Purchase 7 of product r1 failed", "Purchase 7 of product r1 failed"},
    {"Rules\nEmail sent successfully.", R"(Rules\nEmail sent successfully.)"},
    {"crlf\r\nlog: Email sent successfully.", R"(crlf\r\nlog: Email sent successfully.)"},
    {"\x1b[2J\x1b]0;title\x07", R"(\u001B[2J\u001B]0;title\u0007)"},
    {R"(C:\n)", R"(C:\\n)"},
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(LogSinks, AFileGetsOneEscapedLineForEachLineLogged) {
  const auto path = std::filesystem::path(::testing::TempDir()) / "log_sinks_test.log";
  std::filesystem::remove(path);
  std::vector<std::string> expected;
  {
    FileSink sink(path.string());
    ASSERT_TRUE(sink.ok());
    for (const auto& l : kLines) {
      sink.write(l.line);
      expected.emplace_back(l.written);
    }
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(lines_of(text.str()), expected);
  std::filesystem::remove(path);
}

TEST(LogSinks, StandardErrorGetsEachLineEscapedBehindItsPrefix) {
  std::FILE* to = std::tmpfile();
  ASSERT_NE(to, nullptr);
  StderrSink sink(to);
  std::vector<std::string> expected;
  for (const auto& l : kLines) {
    sink.write(l.line);
    expected.push_back("log: " + std::string(l.written));
  }
  std::rewind(to);
  std::string text;
  for (int c; (c = std::fgetc(to)) != EOF;) text += static_cast<char>(c);
  std::fclose(to);
  EXPECT_EQ(lines_of(text), expected);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no ESC reaches the terminal";
}

}  // namespace
}  // namespace platform
