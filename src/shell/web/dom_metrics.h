#pragma once
// Text sizes as the page draws them: the page's canvas measures with the same fonts that its
// elements use (page/screen_view.js), so the shared layout gives each text the room it takes.
// Each size is asked of the page once: the layout pass asks for the same ones at every pass.

#include "shell/layout/known_text_sizes.h"
#include "shell/layout/layout.h"
#include "shell/layout/measured_texts.h"

namespace shell::web {

class DomMetrics final : public layout::TextMetrics {
 public:
  float text_height(std::string_view text, const layout::FontSpec& font, float wrap_width) const override;
  float text_width(std::string_view text, const layout::FontSpec& font) const override;
  float line_height(const layout::FontSpec& font) const override;

 private:
  float lines(std::string_view text, const layout::FontSpec& font, float wrap) const;

  mutable layout::MeasuredTexts measured_;  // the page's fonts never change: one generation
  mutable layout::KnownTextSizes lines_;
  mutable layout::KnownTextSizes widths_;
};

}  // namespace shell::web
