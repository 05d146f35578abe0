#include "shell/web/dom_metrics.h"

#include <cmath>
#include <string>

extern "C" {
// page_bridge.js: the width of a text, and the lines it takes wrapped at a width.
double qzt_page_text_width(const char* text, int family, int size);
int qzt_page_text_lines(const char* text, int family, int size, double wrap_width);
}

namespace shell::web {
namespace {
constexpr std::size_t kKnownWidth = 1024;  // a longer text's width is seldom asked again
}  // namespace

float DomMetrics::text_height(std::string_view text, const layout::FontSpec& font, float wrap_width) const {
  return lines(text, font, wrap_width > 0 ? wrap_width : 0) * line_height(font) +
         // Lines are as tall as the font (line-height 1), but the page draws a font's glyphs a little
         // above and below its lines: the box holds them whole (index.html pads a label's top by half).
         std::ceil(0.25f * static_cast<float>(font.size));
}

float DomMetrics::lines(std::string_view text, const layout::FontSpec& font, float wrap) const {
  // One short paragraph that fits is one line, as the page breaks it: its width is mostly known by
  // now (the layout asks for a label's width first), so the page need not be asked. The margin
  // keeps the page's answer where a width kept as a float could round to one side of the wrap.
  constexpr float kSurelyFits = 0.01f;
  if (text.size() < kKnownWidth && text.find('\n') == std::string_view::npos &&
      (wrap == 0 || text_width(text, font) + kSurelyFits <= wrap))
    return 1;
  const auto ask = [&] {
    return static_cast<float>(
        qzt_page_text_lines(std::string(text).c_str(), static_cast<int>(font.family), font.size, wrap));
  };
  return text.size() < layout::MeasuredTexts::kLong ? lines_.size(text, font, wrap, ask)
                                                    : measured_.height(text, font, wrap, 0, ask);
}

float DomMetrics::text_width(std::string_view text, const layout::FontSpec& font) const {
  const auto ask = [&] {
    return static_cast<float>(qzt_page_text_width(std::string(text).c_str(), static_cast<int>(font.family), font.size));
  };
  return text.size() < kKnownWidth ? widths_.size(text, font, 0, ask) : ask();
}

// One line is as tall as the font, as in the window; the page's CSS sets line-height 1.
float DomMetrics::line_height(const layout::FontSpec& font) const { return static_cast<float>(font.size); }

}  // namespace shell::web
