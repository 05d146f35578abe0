#pragma once
// Text sizes without fonts: every glyph is half as wide as the font is tall, a line as tall as
// the font, and wrapping breaks at the box's width in whole glyphs.

#include <algorithm>
#include <cmath>

#include "shell/layout/layout.h"

namespace shell::layout::testing {

class FakeMetrics final : public TextMetrics {
 public:
  float text_height(std::string_view text, const FontSpec& font, float wrap_width) const override {
    const float w = text_width(text, font);
    const float lines = wrap_width > 0 ? std::max(1.0f, std::ceil(w / wrap_width)) : 1.0f;
    return lines * line_height(font);
  }
  float text_width(std::string_view text, const FontSpec& font) const override {
    return static_cast<float>(text.size()) * static_cast<float>(font.size) / 2;
  }
  float line_height(const FontSpec& font) const override { return static_cast<float>(font.size); }
};

}  // namespace shell::layout::testing
