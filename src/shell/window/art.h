#pragma once
// Vector art the style vocabulary can ask for: the coin of the welcome and the header
// (`art: coin`), and the icons of menu buttons (`icon: home|shop|withdraw|profile|rules|login|quit`).

#include <string_view>

#include "shell/layout/layout.h"
#include "shell/layout/look.h"

struct ImDrawList;
struct ImFont;

namespace shell::window::art {

using namespace shell::layout;  // the layout and look the window shares with the web page

// A gold coin filling the largest circle that fits `box`, lettered with `font`.
void coin(ImDrawList* dl, const Box& box, ImFont* font);
// An icon drawn in strokes inside `box`; false for a name it does not know.
bool icon(ImDrawList* dl, std::string_view name, const Box& box, const Color& color, float stroke);

}  // namespace shell::window::art
