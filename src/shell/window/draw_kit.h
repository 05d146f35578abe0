#pragma once
// Small drawing helpers over ImGui's draw lists: colours, rounded boxes, aligned wrapped text.

#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/layout/layout.h"
#include "shell/layout/look.h"

namespace shell::window::draw {

using namespace shell::layout;  // the layout and look the window shares with the web page

inline ImU32 col(const Color& c) { return IM_COL32(c.r, c.g, c.b, c.a); }
inline ImVec2 tl(const Box& b) { return {b.x, b.y}; }
inline ImVec2 br(const Box& b) { return {b.x + b.w, b.y + b.h}; }

void fill(ImDrawList* dl, const Box& b, const Color& c, float radius = 0);
void outline(ImDrawList* dl, const Box& b, const Color& c, float radius, float thickness);
// A soft shadow under a raised box.
void shadow(ImDrawList* dl, const Box& b, float radius, float spread);

// Draws `text` inside `box` (pixels), wrapped at the box's width when `wrap` is set, each line
// aligned; returns the height the text took.
float text(ImDrawList* dl, ImFont* font, const Color& c, const Box& box, std::string_view text, Align align, bool wrap,
           float line_gap = 0);
// `text` as it fits on one line of `width` pixels: whole, or cut at a character and ended with
// an ellipsis.
std::string ellipsize(ImFont* font, std::string_view text, float width);
// One line of a wrapped text, [begin, end) in its bytes, without the blanks it broke at.
struct Line {
  std::size_t begin, end;
};
// The lines text() draws of `text`, in one pass over it.
std::vector<Line> wrap_lines(ImFont* font, float width, std::string_view text, bool wrap);
// Draws lines [first, last) of `lines`, each `pitch` pixels below the one before, the first of
// them all at `y`: a long text draws only what is in view.
void lines(ImDrawList* dl, ImFont* font, const Color& c, float x, float y, std::string_view text,
           const std::vector<Line>& lines, std::size_t first, std::size_t last, float pitch);
// The height that text() would take.
float text_height(ImFont* font, float width, std::string_view text, bool wrap, float line_gap = 0);

}  // namespace shell::window::draw
