#pragma once
// Writes an SDL surface as a PNG file.

#include <string>

#include "platform/error_or.h"

struct SDL_Surface;

namespace shell::window {

platform::ErrorOr<void> write_png(SDL_Surface* surface, const std::string& path);

}  // namespace shell::window
