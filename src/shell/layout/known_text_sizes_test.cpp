/*
 * Checks that a size is measured once per font family, font size, width and text, and that going
 * past the byte limit empties the whole store. The measuring callback returns its own call count,
 * so an expected value tells which call produced the answer: a repeated number was remembered, a
 * higher one newly measured.
 */
#include "shell/layout/known_text_sizes.h"

#include <gtest/gtest.h>

#include <string>

namespace shell::layout {
namespace {

// Answers with a different size at each measure, so a size that comes from memory shows.
struct CountingMeasure {
  int calls = 0;
  float operator()() { return static_cast<float>(++calls); }
};

TEST(KnownTextSizes, MeasuresATextOnceForEachFontAndWidth) {
  struct Case {
    const char* what;
    // A std::string built with a length keeps leading zero bytes, where a C string would end at
    // the first.
    std::string text;
    FontSpec font;
    float width;
    bool measured_again;
  };
  const FontSpec sans{FontFamily::Sans, 16};
  const Case cases[] = {
      {"the same question", "Rent", sans, 120, false},
      {"another text", "Rent ", sans, 120, true},
      {"another family", "Rent", {FontFamily::SansBold, 16}, 120, true},
      {"another size", "Rent", {FontFamily::Sans, 17}, 120, true},
      {"another width", "Rent", sans, 121, true},
      {"no width", "Rent", sans, 0, true},
      {"a text that begins like the key's numbers", std::string("\0\0\0", 3) + "Rent", sans, 120, true},
  };
  for (const Case& c : cases) {
    // Store and counter start afresh for each case, so the first question is always call 1.
    KnownTextSizes known;
    CountingMeasure measure;
    EXPECT_EQ(known.size("Rent", sans, 120, [&] { return measure(); }), 1.0f);
    const float again = known.size(c.text, c.font, c.width, [&] { return measure(); });
    EXPECT_EQ(again, c.measured_again ? 2.0f : 1.0f) << c.what;
    // Both stay known.
    EXPECT_EQ(known.size("Rent", sans, 120, [&] { return measure(); }), 1.0f) << c.what;
    EXPECT_EQ(known.size(c.text, c.font, c.width, [&] { return measure(); }), again) << c.what;
  }
}

TEST(KnownTextSizes, ForgetsEverythingPastWhatItKeeps) {
  KnownTextSizes known;
  CountingMeasure measure;
  const FontSpec font{FontFamily::Mono, 14};
  // With its one-letter prefix each text has 131073 bytes: one key fits in the 262144 kept, two do
  // not.
  const std::string big(KnownTextSizes::kKeptBytes / 2, 'x');
  EXPECT_EQ(known.size("a" + big, font, 100, [&] { return measure(); }), 1.0f);
  EXPECT_EQ(known.size("a" + big, font, 100, [&] { return measure(); }), 1.0f);
  EXPECT_EQ(known.size("b" + big, font, 100, [&] { return measure(); }), 2.0f);  // past the limit: a fresh start
  EXPECT_EQ(known.size("b" + big, font, 100, [&] { return measure(); }), 2.0f);
  // Storing "b" dropped "a", hence a third call.
  EXPECT_EQ(known.size("a" + big, font, 100, [&] { return measure(); }), 3.0f);
}

}  // namespace
}  // namespace shell::layout
