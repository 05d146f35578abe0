/*
 * Appends filled discs, strokes and text to an ImGui draw list, sized from the given box, and
 * keeps nothing between calls. The coin's radius is half the box's shorter side; an icon goes into
 * a centred square of that side, its points given as fractions of it. Later shapes lie over
 * earlier ones, so the order of the calls is part of the picture.
 */
#include "shell/window/art.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "shell/window/draw_kit.h"

namespace shell::window::art {

void coin(ImDrawList* dl, const Box& box, ImFont* font) {
  const float r = std::min(box.w, box.h) / 2;
  // A radius of 2 pixels or less draws nothing, empty boxes included. Above that the halo spills
  // over the box: its widest circle is 1.48 r, so a 60 pixel coin glows 14.4 pixels past its edge.
  if (r <= 2) return;
  const ImVec2 c{box.x + box.w / 2, box.y + box.h / 2};
  // A soft halo, the rim, the face and an inner ring, as a minted coin.
  for (int i = 4; i >= 1; --i)
    dl->AddCircleFilled(c, r * (1 + 0.12f * static_cast<float>(i)),
                        draw::col(palette::kAccent.with_alpha(static_cast<std::uint8_t>(10 + 4 * (4 - i)))), 64);
  // The face at 0.9 r covers all of this disc but its outer tenth, which is left as the rim.
  dl->AddCircleFilled(c, r, draw::col({214, 160, 44}), 64);
  dl->AddCircleFilled(c, r * 0.9f, draw::col(palette::kAccent), 64);
  dl->AddCircle(c, r * 0.74f, draw::col({214, 160, 44}), 64, std::max(1.0f, r * 0.05f));
  dl->AddCircleFilled({c.x - r * 0.28f, c.y - r * 0.34f}, r * 0.16f, draw::col({255, 236, 170, 120}), 24);
  if (font != nullptr) {
    const char* text = "QZT";
    const float size = font->FontSize;  // the font was made for this coin's size
    const ImVec2 t = font->CalcTextSizeA(size, FLT_MAX, 0, text);
    dl->AddText(font, size, {c.x - t.x / 2, c.y - t.y / 2}, draw::col(palette::kOnAccent), text);
  }
}

bool icon(ImDrawList* dl, std::string_view name, const Box& b, const Color& color, float stroke) {
  const ImU32 col = draw::col(color);
  const float s = std::min(b.w, b.h);
  const float x = b.x + (b.w - s) / 2, y = b.y + (b.h - s) / 2;
  // Maps fractions of the square to pixels: a 40 by 24 box gives s = 24 and a left margin of 8, so
  // u = 0.5 lands at 20, the box's middle.
  auto P = [&](float u, float v) { return ImVec2{x + u * s, y + v * s}; };
  if (name == "home") {
    const ImVec2 roof[] = {P(0.08f, 0.5f), P(0.5f, 0.12f), P(0.92f, 0.5f)};
    // Flags of 0 leave a polyline open; closing it would draw a line under the roof.
    dl->AddPolyline(roof, 3, col, 0, stroke);
    const ImVec2 body[] = {P(0.2f, 0.4f), P(0.2f, 0.9f), P(0.8f, 0.9f), P(0.8f, 0.4f)};
    dl->AddPolyline(body, 4, col, 0, stroke);
    dl->AddRect(P(0.42f, 0.62f), P(0.58f, 0.9f), col, 0, 0, stroke);
    return true;
  }
  if (name == "shop") {
    dl->AddRect(P(0.16f, 0.34f), P(0.84f, 0.9f), col, s * 0.06f, 0, stroke);
    // Angles grow clockwise because y points down, so pi to 2 pi arches over the top. PathStroke
    // then empties the path for the next shape.
    dl->PathArcTo(P(0.5f, 0.34f), s * 0.18f, 3.14159f, 6.28318f, 12);
    dl->PathStroke(col, 0, stroke);
    return true;
  }
  if (name == "withdraw") {
    const ImVec2 tray[] = {P(0.12f, 0.6f), P(0.12f, 0.88f), P(0.88f, 0.88f), P(0.88f, 0.6f)};
    dl->AddPolyline(tray, 4, col, 0, stroke);
    dl->AddLine(P(0.5f, 0.68f), P(0.5f, 0.12f), col, stroke);
    const ImVec2 head[] = {P(0.3f, 0.32f), P(0.5f, 0.12f), P(0.7f, 0.32f)};
    dl->AddPolyline(head, 3, col, 0, stroke);
    return true;
  }
  if (name == "profile") {
    dl->AddCircle(P(0.5f, 0.34f), s * 0.18f, col, 24, stroke);
    dl->PathArcTo(P(0.5f, 0.95f), s * 0.36f, 3.4f, 6.02f, 16);
    dl->PathStroke(col, 0, stroke);
    return true;
  }
  if (name == "rules") {
    dl->AddRect(P(0.2f, 0.1f), P(0.8f, 0.9f), col, s * 0.06f, 0, stroke);
    for (float v : {0.32f, 0.5f, 0.68f}) dl->AddLine(P(0.33f, v), P(0.67f, v), col, stroke);
    return true;
  }
  if (name == "login") {
    dl->AddRect(P(0.22f, 0.46f), P(0.78f, 0.9f), col, s * 0.06f, 0, stroke);
    dl->PathArcTo(P(0.5f, 0.46f), s * 0.2f, 3.14159f, 6.28318f, 12);
    dl->PathStroke(col, 0, stroke);
    return true;
  }
  if (name == "quit") {
    // Runs clockwise from the upper right round the bottom to the upper left, leaving about 1.14
    // radians open at the top for the line.
    dl->PathArcTo(P(0.5f, 0.55f), s * 0.34f, -1.0f, 4.14f, 24);
    dl->PathStroke(col, 0, stroke);
    dl->AddLine(P(0.5f, 0.1f), P(0.5f, 0.5f), col, stroke);
    return true;
  }
  return false;
}

}  // namespace shell::window::art
