#pragma once
// The heights of the last few long texts a front end measured. The layout pass asks for a
// document's height at every pass (a balance that changes once a second starts one), and
// wrapping a text of megabytes takes milliseconds in the window and far longer in the page;
// a long text is wrapped again only when it, its font, its width or the fonts themselves change.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/layout/look.h"

namespace shell::layout {

class MeasuredTexts {
 public:
  // Texts shorter than this are measured every time: comparing them costs about as much.
  static constexpr std::size_t kLong = 32 * 1024;

  // The height of `text`, from `measure()` unless it was measured before with the same font,
  // width and `fonts` (a front end's count of its font builds).
  template <class Measure>
  float height(std::string_view text, const FontSpec& font, float width, std::uint64_t fonts, Measure&& measure) {
    if (text.size() < kLong) return measure();
    for (const Known& k : known_)
      if (k.fonts == fonts && k.font == font && k.width == width && k.text == text) return k.height;
    const float h = measure();
    if (known_.size() == kKept) known_.erase(known_.begin());
    known_.push_back({std::string(text), font, width, fonts, h});
    return h;
  }

 private:
  static constexpr std::size_t kKept = 16;  // a few widths of a few documents
  struct Known {
    std::string text;
    FontSpec font;
    float width;
    std::uint64_t fonts;
    float height;
  };
  std::vector<Known> known_;
};

}  // namespace shell::layout
