// A wrapped line of the window ends at a blank: never inside "ada@example.com" or "0.00004";
// an address wider than the whole line breaks at its "@".

#include "shell/window/word_break.h"

#include <gtest/gtest.h>

#include <string>

namespace shell::window {
namespace {

TEST(BreakAtBlank, ALineEndsAtABlankUnlessOneWordFillsIt) {
  struct Case {
    const char* text;
    std::size_t wrap;   // where the font's word wrap ends the line
    std::size_t ended;  // where the line ends
  } cases[] = {
      {"Google ID: ada@example.com with name", 23, 10},        // after "example.": back to the blank after "ID:"
      {"about 14 h at 0.00004 QZT", 16, 13},                   // after "0.": the number stays whole
      {"Google ID: ada@example.com with name", 26, 26},        // at a blank already
      {"Google ID: ada@example.com with name", 27, 27},        // just after one
      {"ada.lovelace@analytical-engine.example.org", 31, 12},  // wider than the line: at its "@"
      {"QZT1a9f3c0d2e7b44aa", 12, 12},                         // no "@": where it must
      {"short", 5, 5},                                         // the paragraph's end
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    const char* begin = text.data();
    EXPECT_EQ(break_at_blank(begin, begin + c.wrap, begin + text.size()) - begin, static_cast<long>(c.ended))
        << c.text << " at " << c.wrap;
  }
}

}  // namespace
}  // namespace shell::window
