#pragma once
// The fonts of the window: DejaVu Sans, Sans Bold and Sans Mono at every size the screen uses,
// rasterised at the window's pixel scale so that text stays sharp on any display.
//
// Needs a current ImGui context; build() replaces the atlas (the renderer must upload it again).
//
// The atlas holds printable ASCII and the ellipsis, and of the other characters the fonts draw
// (Latin-1 and Latin Extended-A, punctuation, currency, arrows, triangles, check marks) only
// those some text asked for through want(): a letter brings its whole Latin block, so typing a
// name costs a rebuild or two, not one a key. Holding every block at every size made an atlas
// three times as tall, and the window keeps it as four bytes a pixel.

#include <imgui.h>

#include <algorithm>
#include <bitset>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/layout/layout.h"
#include "shell/layout/look.h"
#include "shell/layout/measured_texts.h"
#include "shell/window/mapped_file.h"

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
  // Asks for the glyphs `utf8` needs. Characters the fonts draw but the atlas lacks are added to
  // what the next build() rasterises, and lacks_glyphs() holds until then.
  void want(std::string_view utf8);
  bool lacks_glyphs() const { return lacking_; }
  // Builds the atlas again at the same scale with the glyphs asked for since the last build;
  // when that fails, with those it had (the wanted ones are then drawn as the fallback glyph).
  // Returns the first build's error, empty on success.
  std::string add_wanted(const std::set<FontSpec>& specs);
  bool has_glyph(char32_t c) const { return c < glyphs_.size() && glyphs_[c]; }
  // Counts the builds: text measured before a build may have other widths after it.
  std::uint64_t builds() const { return builds_; }

  float text_height(std::string_view text, const FontSpec& font, float wrap_width) const override;
  float text_width(std::string_view text, const FontSpec& font) const override;
  float line_height(const FontSpec& font) const override;

 private:
  std::map<FontSpec, ImFont*> fonts_;
  // Each font file mapped once and kept for every size and rebuild: the atlas only borrows it,
  // where it would otherwise hold a copy of the file per size.
  std::map<FontFamily, MappedFile> files_;
  float scale_ = 1;
  std::uint64_t builds_ = 0;
  mutable MeasuredTexts measured_;
  std::bitset<0x10000> glyphs_ = base_glyphs();
  std::bitset<0x10000> built_ = glyphs_;  // those of the last build that succeeded
  bool lacking_ = false;
  std::vector<ImWchar> ranges_;  // glyphs_ as the atlas reads it; it keeps a pointer to it
  static std::bitset<0x10000> base_glyphs();
};

// The fonts a scene's labels, buttons and entries ask for, and those the window's own dialogs use.
std::set<FontSpec> fonts_in_use(platform::Scene& scene);

// The lettering of a coin drawn `size` logical pixels wide.
inline FontSpec coin_font(float size) { return {FontFamily::SansBold, std::max(8, static_cast<int>(size * 0.26f))}; }

// Where the font files are looked for.
std::string font_directory();

}  // namespace shell::window
