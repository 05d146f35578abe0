#include "shell/window/png_writer.h"

#include <SDL.h>
#include <stb_image_write.h>

namespace shell::window {

std::string write_png(SDL_Surface* surface, const std::string& path) {
  if (surface == nullptr) return "no image to write";
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (rgba == nullptr) return std::string("cannot convert the image: ") + SDL_GetError();
  const int ok = stbi_write_png(path.c_str(), rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch);
  SDL_FreeSurface(rgba);
  if (ok == 0) return "cannot write " + path;
  return {};
}

}  // namespace shell::window
