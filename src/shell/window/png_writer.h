#pragma once
// Writes an SDL surface as a PNG file.

#include <string>

struct SDL_Surface;

namespace shell::window {

// Returns an error text, empty on success.
std::string write_png(SDL_Surface* surface, const std::string& path);

}  // namespace shell::window
