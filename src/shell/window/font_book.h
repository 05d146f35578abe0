#pragma once
// The fonts of the window: DejaVu Sans, Sans Bold and Sans Mono at every size the screen uses,
// rasterised at the window's pixel scale so that text stays sharp on any display.
//
// Needs a current ImGui context; build() replaces the atlas (the renderer must upload it again).

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/layout/layout.h"
#include "shell/layout/look.h"

struct ImFont;

namespace shell::window {

using namespace shell::layout;  // the layout and look the window shares with the web page

class FontBook final : public TextMetrics {
 public:
  // Builds every font in `specs` at `scale` pixels per logical pixel. Returns an error text
  // naming the font file when one cannot be read, empty on success.
  std::string build(const std::set<FontSpec>& specs, float scale);
  // The loaded font nearest to `spec` (same family when there is one).
  ImFont* font(const FontSpec& spec) const;
  float scale() const { return scale_; }

  float text_height(std::string_view text, const FontSpec& font, float wrap_width) const override;
  float text_width(std::string_view text, const FontSpec& font) const override;
  float line_height(const FontSpec& font) const override;

 private:
  std::map<FontSpec, ImFont*> fonts_;
  // Each font file read once and kept for every size and rebuild: the atlas only borrows it,
  // where it would otherwise hold a copy of the file per size.
  std::map<FontFamily, std::vector<unsigned char>> files_;
  float scale_ = 1;
};

// The fonts a scene's labels, buttons and entries ask for, and those the window's own dialogs use.
std::set<FontSpec> fonts_in_use(platform::Scene& scene);

// The lettering of a coin drawn `size` logical pixels wide.
inline FontSpec coin_font(float size) { return {FontFamily::SansBold, std::max(8, static_cast<int>(size * 0.26f))}; }

// Where the font files are looked for.
std::string font_directory();

}  // namespace shell::window
