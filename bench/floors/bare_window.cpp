// The least an idle window must cost: an SDL window of the app's size with the app's hints and
// a software renderer, drawn once, then either waiting for events or waking 60 times a second
// and doing nothing. Ends on the window's close or SIGTERM.
//   floor_bare_window wait|60hz
#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool wait = argc > 1 && std::strcmp(argv[1], "wait") == 0;
  const bool hz60 = argc > 1 && std::strcmp(argv[1], "60hz") == 0;
  if (!wait && !hz60) {
    std::fprintf(stderr, "usage: floor_bare_window wait|60hz\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor_bare_window: %s\n", SDL_GetError());
    return 2;
  }
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 420, 860,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Surface* surface = window == nullptr ? nullptr : SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    std::fprintf(stderr, "floor_bare_window: %s\n", SDL_GetError());
    return 2;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 16, 16, 24));
  SDL_UpdateWindowSurface(window);
  bool quit = false;
  Uint64 next = SDL_GetTicks64();
  while (!quit) {
    SDL_Event e;
    if (wait) {
      if (SDL_WaitEvent(&e) != 0 && e.type == SDL_QUIT) quit = true;
    } else {
      // Sleeps to the next sixtieth of a second, then looks at what came.
      next += 1000 / 60;
      const Uint64 now = SDL_GetTicks64();
      if (next > now) SDL_Delay(static_cast<Uint32>(next - now));
    }
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
