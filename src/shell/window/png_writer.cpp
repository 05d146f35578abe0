/*
 * Converts a surface to RGBA, encodes it as PNG in memory and then writes the bytes to the path.
 * The file is opened only after encoding succeeded, so an earlier failure leaves an existing file
 * as it was.
 */
#include "shell/window/png_writer.h"

#include <SDL.h>
#include <fcntl.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shell::window {

namespace {

// The encoder's callback: context is the std::string that collects the output, piece by piece.
void append_bytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// The file's bytes, each write and the close checked: a full disk or /dev/full reports its
// failure only there, which a buffered stdio stream would keep to itself.
std::string write_file(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as a full disk.
      const int err = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return "cannot write " + path + ": " + std::strerror(err);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return "cannot write " + path + ": " + std::strerror(errno);
  return {};
}

}  // namespace

platform::ErrorOr<void> write_png(SDL_Surface* surface, const std::string& path) {
  if (surface == nullptr) return platform::Error{"no image to write"};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (rgba == nullptr) return platform::Error{std::string("cannot convert the image: ") + SDL_GetError()};
  std::string png;
  // The pitch is passed as the stride because rows may be padded beyond 4 bytes a pixel.
  const int ok = stbi_write_png_to_func(append_bytes, &png, rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch);
  SDL_FreeSurface(rgba);
  if (ok == 0) return platform::Error{"cannot encode the image for " + path};
  if (std::string error = write_file(path, png); !error.empty()) return platform::Error{std::move(error)};
  return {};
}

}  // namespace shell::window
