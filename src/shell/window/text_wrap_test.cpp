// The window's line breaking, held to its contract on texts short and long: the lines cover
// every character but the blanks and line breaks they broke at, each fits its width (a glyph
// wider than the box alone excepted), and each line broken by the width is as long as it can
// be: the next word would not have fitted.

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "shell/window/draw_kit.h"
#include "shell/window/font_book.h"

namespace shell::window {
namespace {

std::string long_paragraph(std::size_t bytes) {
  static constexpr std::string_view kWords[] = {"QZT ", "is ",     "the ",     "coin ",
                                                "of ",  "remote ", "miners, ", "rented ",
                                                "by ",  "the ",    "second. ", "Supercalifragilistic "};
  std::string text;
  for (std::size_t k = 0; text.size() < bytes; ++k) text += kWords[k % std::size(kWords)];
  return text;
}

class TextWrap : public ::testing::Test {
 protected:
  void SetUp() override {
    imgui_ = ImGui::CreateContext();
    ASSERT_EQ(book_.build({{FontFamily::Sans, 13}}, 1), "");
    font_ = book_.font({FontFamily::Sans, 13});
  }
  void TearDown() override { ImGui::DestroyContext(imgui_); }
  float width_of(std::string_view s) const {
    return font_->CalcTextSizeA(font_->FontSize, FLT_MAX, 0, s.data(), s.data() + s.size()).x;
  }
  ImGuiContext* imgui_ = nullptr;
  FontBook book_;
  ImFont* font_ = nullptr;
};

TEST_F(TextWrap, LinesCoverTheTextFitTheirWidthAndBreakNoEarlierThanTheyMust) {
  const struct {
    std::string name;
    std::string text;
    float width;
  } cases[] = {
      {"empty", "", 200},
      {"one short line", "Supply: 21 million QZT", 300},
      {"paragraphs", "Rules\n\nEach miner earns by the second.\nA second line.\n", 120},
      {"crlf and blank runs", "one   two\r\nthree    four five six seven\r\n", 60},
      {"a word wider than the box", "Supercalifragilisticexpialidocious fits nowhere", 50},
      {"a long paragraph", long_paragraph(200 << 10), 340},
      {"a long paragraph, narrow", long_paragraph(50 << 10), 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string_view text = c.text;
    const std::vector<draw::Line> lines = draw::wrap_lines(font_, c.width, text, true);
    std::size_t at = 0;  // where the text after the previous line goes on
    int failures = 0;
    for (std::size_t k = 0; k < lines.size() && failures < 5; ++k) {
      const draw::Line& l = lines[k];
      const std::string_view line = text.substr(l.begin, l.end - l.begin);
      const std::string_view between = text.substr(at, l.begin - at);
      // Only what a break skips lies between two lines: blanks, and at most one line break.
      const bool skipped_only = between.find_first_not_of(" \r\n") == std::string_view::npos &&
                                std::count(between.begin(), between.end(), '\n') <= 1;
      if (!skipped_only || l.begin < at || l.end < l.begin) {
        ADD_FAILURE() << "line " << k << " leaves out \"" << between << "\"";
        ++failures;
      }
      if (width_of(line) > c.width && line.size() > 1 && line.find(' ') != std::string_view::npos) {
        ADD_FAILURE() << "line " << k << " is wider than " << c.width << ": \"" << line << "\"";
        ++failures;
      }
      // Broken by the width (not by a line break or the end): with the next word it would not fit.
      const std::size_t next = l.end < text.size() ? text.find_first_not_of(' ', l.end) : std::string_view::npos;
      if (next != std::string_view::npos && text[next] != '\n' && text[next] != '\r' && text[l.end] == ' ') {
        const std::size_t word_end = std::min(text.find_first_of(" \r\n", next), text.size());
        const std::string_view longer = text.substr(l.begin, word_end - l.begin);
        if (width_of(longer) <= c.width) {
          ADD_FAILURE() << "line " << k << " broke early: \"" << longer << "\" fits in " << c.width;
          ++failures;
        }
      }
      at = l.end;
    }
    EXPECT_EQ(text.substr(at).find_first_not_of(" \r\n"), std::string_view::npos) << "the end of the text is drawn";
    EXPECT_FLOAT_EQ(draw::text_height(font_, c.width, text, true, 4), static_cast<float>(lines.size()) * (13 + 4))
        << "the height measured is that of the lines drawn";
  }
}

TEST_F(TextWrap, ALongParagraphWrapsAsItsPiecesDo) {
  // The same words, as one paragraph and cut into paragraphs at the places where the long one
  // broke: the lines are the same, however far into the text they lie.
  const std::string text = long_paragraph(120 << 10);
  const std::vector<draw::Line> whole = draw::wrap_lines(font_, 300, text, true);
  ASSERT_GT(whole.size(), 1000u);
  std::string pieces;
  for (const draw::Line& l : whole) pieces += text.substr(l.begin, l.end - l.begin) + "\n";
  const std::vector<draw::Line> cut = draw::wrap_lines(font_, 300, pieces, true);
  ASSERT_EQ(cut.size(), whole.size());
  for (std::size_t k = 0; k < whole.size(); ++k)
    ASSERT_EQ(pieces.substr(cut[k].begin, cut[k].end - cut[k].begin),
              text.substr(whole[k].begin, whole[k].end - whole[k].begin))
        << "line " << k;
}

TEST_F(TextWrap, ALongTextMeasuredAgainAfterAChangeInPlaceGetsItsNewHeight) {
  // The layout measures a long document at every pass, and the measure is kept: a text changed
  // in place (the same size, the same buffer) must not get the height it had.
  std::string text = long_paragraph(64 << 10);
  const float before = book_.text_height(text, {FontFamily::Sans, 13}, 300);
  EXPECT_FLOAT_EQ(book_.text_height(text, {FontFamily::Sans, 13}, 300), before);
  text[text.size() / 2] = '\n';
  text[text.size() / 3] = '\n';
  const float after = book_.text_height(text, {FontFamily::Sans, 13}, 300);
  EXPECT_EQ(after, draw::text_height(font_, 300, text, true)) << "measured again, not the kept height " << before;
  EXPECT_GT(after, before);
  EXPECT_EQ(book_.text_height(text, {FontFamily::Sans, 13}, 200), draw::text_height(font_, 200, text, true))
      << "another width is another measure";
}

}  // namespace
}  // namespace shell::window
