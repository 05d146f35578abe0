/*
 * Renders the session's current screen into an off-screen SDL surface and saves that as a PNG;
 * failures along the way come back as an error value.
 */
#include "shell/window/screenshot.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "shell/window/png_writer.h"
#include "shell/window/software_canvas.h"

namespace shell::window {

Screenshot::Screenshot(platform::Runtime& runtime, platform::PurchaseService* purchases)
    : runtime_(runtime), session_(runtime, purchases) {}

platform::ErrorOr<void> Screenshot::write(const std::string& path, float scale) {
  // A width of 360 at scale 2 gives 720 pixels; a product rounding to 0 gives 1.
  const int pw = std::max(1, static_cast<int>(std::lround(static_cast<float>(runtime_.screen_width()) * scale)));
  const int ph = std::max(1, static_cast<int>(std::lround(static_cast<float>(runtime_.screen_height()) * scale)));
  if (std::string error = session_.set_display(pw, ph); !error.empty()) return platform::Error{std::move(error)};
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return platform::Error{std::string("cannot make an image: ") + SDL_GetError()};
  {
    // This scope destroys the canvas, and so its renderer, before the surface it draws into is
    // freed.
    SoftwareCanvas canvas(session_.imgui());
    if (!canvas.attach(surface)) {
      SDL_FreeSurface(surface);
      return platform::Error{std::string("cannot make a software renderer: ") + SDL_GetError()};
    }
    // Spends the flag set_display() may have raised: a new canvas has no atlas texture, so
    // new_frame() uploads one anyway.
    session_.take_fonts_changed();
    // ImGui settles over a few frames (a text entry's layout, a hover); draw until it has.
    ImDrawData* data = nullptr;
    for (int i = 0; i < 3; ++i) {
      // Called for its glyph and layout updates; its answer is ignored because the picture is
      // drawn whole.
      session_.after_frame();
      if (session_.take_fonts_changed()) canvas.fonts_changed();  // a text needed more glyphs
      canvas.new_frame();
      data = session_.compose(1.0f / 60);
    }
    canvas.render(data);
  }
  auto written = write_png(surface, path);
  SDL_FreeSurface(surface);
  return written;
}

}  // namespace shell::window
