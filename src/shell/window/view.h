#pragma once
// The phone's logical screen inside the window: one uniform scale and an offset that centres it,
// leaving bars at the sides or top and bottom when the window's shape differs (letterboxing).

#include <algorithm>
#include <cmath>

#include "shell/layout/layout.h"

namespace shell::window {

using namespace shell::layout;  // the layout and look the window shares with the web page

struct View {
  float scale = 1;       // pixels per logical pixel
  float ox = 0, oy = 0;  // pixel position of the logical origin
  int pixel_w = 0, pixel_h = 0;

  // Fits a logical screen of `logical_w` x `logical_h` into a window of `pw` x `ph` pixels.
  static View fit(float logical_w, float logical_h, int pw, int ph) {
    View v;
    v.pixel_w = pw;
    v.pixel_h = ph;
    v.scale = std::max(0.05f, std::min(static_cast<float>(pw) / logical_w, static_cast<float>(ph) / logical_h));
    v.ox = std::floor((static_cast<float>(pw) - logical_w * v.scale) / 2);
    v.oy = std::floor((static_cast<float>(ph) - logical_h * v.scale) / 2);
    return v;
  }
  float px_x(float x) const { return ox + x * scale; }
  float px_y(float y) const { return oy + y * scale; }
  Box to_px(const Box& b) const { return {px_x(b.x), px_y(b.y), b.w * scale, b.h * scale}; }
  float logical_x(float px) const { return (px - ox) / scale; }
  float logical_y(float py) const { return (py - oy) / scale; }
};

}  // namespace shell::window
