#pragma once
// How legible the screen's texts are: each text the window draws, in the colour it is drawn in,
// against the opaque colour behind it, as the WCAG 2.1 contrast ratio.
//
// Every text-bearing object counts, shown or not and templates included (their cards are drawn
// from them), with each variant the painter draws: a tab lit and unlit, a purchase button's
// title, caption and price, an entry's text and hint.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "shell/layout/look.h"

namespace shell::window {

using namespace shell::layout;  // the layout and look the window shares with the web page

// The relative luminance of an sRGB colour (alpha ignored), from 0 (black) to 1 (white).
double relative_luminance(const Color& c);
// From 1 (the same luminance) to 21 (black on white), whichever is lighter.
double contrast_ratio(const Color& a, const Color& b);

struct TextSample {
  std::uint32_t object = 0;
  std::string part;  // "text", "hint", "caption", "price", "lit tab", "tab"
  Color text;
  Color background;
  double ratio = 0;
};

std::vector<TextSample> text_samples(const platform::Scene& scene);

}  // namespace shell::window
