// Which characters make the atlas grow: letters bring their Latin block, a symbol comes alone,
// and what the fonts were never asked to draw (or broken UTF-8) asks for nothing.

#include "shell/window/font_book.h"

#include <gtest/gtest.h>

namespace shell::window {
namespace {

TEST(FontBook, AsksForTheGlyphsATextLacks) {
  struct Case {
    const char* text;
    bool lacking;
    std::vector<char32_t> gained;
    std::vector<char32_t> not_gained;
  };
  const Case cases[] = {
      {"Balance: 12.5 QZT", false, {}, {0xE9}},
      {"Cut short\u2026", false, {}, {0x2014}},           // the ellipsis is always there
      {"Andr\u00e9", true, {0xE9, 0xC0, 0xFF}, {0x141}},  // Latin-1 as a block
      {"\u0141\u00f3d\u017a", true, {0x141, 0x17A, 0xF3, 0x100}, {}},
      {"Next \u2192", true, {0x2192}, {0x2190, 0x2014}},  // a symbol alone
      {"\u20ac 5", true, {0x20AC}, {0x20A0}},
      {"\u0416\u4e2d", false, {}, {0x416, 0x4E2D}},  // not among the fonts' characters
      {"\xC3", false, {}, {0xC3}},                   // a sequence cut off
      {"\xE2\x86", false, {}, {0x2192}},
      {"\x80\xBF", false, {}, {}},  // stray continuation bytes
  };
  for (const Case& c : cases) {
    FontBook book;
    book.want(c.text);
    EXPECT_EQ(book.lacks_glyphs(), c.lacking) << c.text;
    for (char32_t g : c.gained)
      EXPECT_TRUE(book.has_glyph(g)) << c.text << " U+" << std::hex << static_cast<std::uint32_t>(g);
    for (char32_t g : c.not_gained)
      EXPECT_FALSE(book.has_glyph(g)) << c.text << " U+" << std::hex << static_cast<std::uint32_t>(g);
  }
}

}  // namespace
}  // namespace shell::window
