#include "shell/window/window_app.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "shell/window/frame_pacer.h"
#include "shell/window/software_canvas.h"
#include "shell/window/ui_session.h"

namespace shell::window {

namespace {

std::string video_driver_hint() {
  const char* d = std::getenv("SDL_VIDEODRIVER");
  return d != nullptr ? d : "";
}

// The display's scale against a 96-dpi screen, in quarter steps.
float display_scale() {
  float ddpi = 0, hdpi = 0, vdpi = 0;
  if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) != 0 || hdpi <= 0) return 1;
  return std::clamp(std::round(hdpi / 96.0f * 4) / 4, 1.0f, 3.0f);
}

// Owns SDL's video subsystem and the window.
struct SdlWindow {
  SDL_Window* window = nullptr;
  bool video = false;
  ~SdlWindow() {
    if (window != nullptr) SDL_DestroyWindow(window);
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// ImGui's SDL platform backend, which must end before the session's ImGui context does.
struct PlatformBackend {
  explicit PlatformBackend(UiSession& session, SDL_Window* window) : imgui(session.imgui()) {
    ImGui::SetCurrentContext(imgui);
    ImGui_ImplSDL2_InitForSDLRenderer(window);
  }
  ~PlatformBackend() {
    ImGui::SetCurrentContext(imgui);
    ImGui_ImplSDL2_Shutdown();
  }
  PlatformBackend(const PlatformBackend&) = delete;
  PlatformBackend& operator=(const PlatformBackend&) = delete;
  ImGuiContext* imgui;
};

}  // namespace

platform::ErrorOr<void> display_available() {
  const std::string driver = video_driver_hint();
  if (driver == "dummy" || driver == "offscreen") return {};
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
    return platform::Error{"no display: neither DISPLAY nor WAYLAND_DISPLAY is set"};
  }
  // Whether the display can be opened is left to run_window(): connecting twice costs tens of
  // milliseconds before the first frame.
  return {};
}

platform::ErrorOr<WindowEnd> run_window(platform::Runtime& runtime, platform::PurchaseService* purchases,
                                        const WindowOptions& options, WindowStats* stats_out) {
  std::string error;
  const auto failed = [&error] { return platform::Error{error}; };
  // SDL would otherwise put the window surface on a software OpenGL context, at twice the cost.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Only a desktop's display: without one SDL would fall through to a console or an off-screen
  // driver and run a window no one can see.
  if (video_driver_hint().empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  // SDL would name the window's class after the program, qzt-miner-window.
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  SdlWindow sdl;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return platform::Error::of(platform::ErrorKind::Unavailable,
                               std::string("cannot open the display: ") + SDL_GetError());
  }
  sdl.video = true;

  const float scale = options.scale > 0 ? options.scale : display_scale();
  int w = static_cast<int>(std::lround(static_cast<float>(runtime.screen_width()) * scale));
  int h = static_cast<int>(std::lround(static_cast<float>(runtime.screen_height()) * scale));
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * 92 / 100) {
    // Keep the phone's shape on a display too short for it.
    const float k = static_cast<float>(usable.h) * 0.92f / static_cast<float>(h);
    w = static_cast<int>(static_cast<float>(w) * k);
    h = static_cast<int>(static_cast<float>(h) * k);
  }
  sdl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (sdl.window == nullptr) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return failed();
  }
  // The screen is laid out for the window's size at the display's scale, so text keeps its size;
  // the window is never narrower or shorter than the smallest phone screen it is laid out for.
  SDL_SetWindowMinimumSize(sdl.window, static_cast<int>(std::lround(UiSession::kMinimumScreen.w * scale)),
                           static_cast<int>(std::lround(UiSession::kMinimumScreen.h * scale)));

  UiSession session(runtime, purchases);
  session.dialog().set_test_menu(options.purchase_test_menu ? PurchaseDialog::TestMenu::Offered
                                                            : PurchaseDialog::TestMenu::Hidden);
  PlatformBackend backend(session, sdl.window);
  SoftwareCanvas canvas(session.imgui());

  SDL_Surface* surface = nullptr;
  float pointer_scale = 1;  // window coordinates to surface pixels (HiDPI)
  auto attach_surface = [&]() -> bool {
    surface = SDL_GetWindowSurface(sdl.window);
    if (surface == nullptr || !canvas.attach(surface)) {
      error = std::string("cannot draw into the window: ") + SDL_GetError();
      return false;
    }
    int ww = 1, wh = 1;
    SDL_GetWindowSize(sdl.window, &ww, &wh);
    pointer_scale = static_cast<float>(surface->w) / static_cast<float>(std::max(1, ww));
    error = session.set_display(surface->w, surface->h, scale * pointer_scale);
    if (!error.empty()) return false;
    session.take_fonts_changed();  // a new renderer uploads the atlas anyway
    return true;
  };
  if (!attach_surface()) return failed();
  SDL_StartTextInput();

  WindowStats stats;
  FramePacer pacer(options.fps);
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 t0 = SDL_GetPerformanceCounter();
  auto now_ns = [&] {
    return static_cast<platform::TimeNs>(static_cast<double>(SDL_GetPerformanceCounter() - t0) * 1e9 /
                                         static_cast<double>(frequency));
  };
  platform::TimeNs last_compose = 0;
  bool closed = false;
  bool resized = false;

  auto handle = [&](const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: closed = true; return;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: closed = true; break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: resized = true; break;
          case SDL_WINDOWEVENT_EXPOSED: session.invalidate(); break;
          case SDL_WINDOWEVENT_LEAVE: session.pointer_left(); break;
          default: break;
        }
        ImGui_ImplSDL2_ProcessEvent(&e);
        return;
      case SDL_MOUSEMOTION:
        session.pointer_moved(static_cast<float>(e.motion.x) * pointer_scale,
                              static_cast<float>(e.motion.y) * pointer_scale);
        return;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT)
          session.pointer_pressed(static_cast<float>(e.button.x) * pointer_scale,
                                  static_cast<float>(e.button.y) * pointer_scale);
        return;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
          session.pointer_released(static_cast<float>(e.button.x) * pointer_scale,
                                   static_cast<float>(e.button.y) * pointer_scale);
        return;
      case SDL_MOUSEWHEEL: session.wheel(static_cast<float>(e.wheel.y)); return;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Keycode key = e.key.keysym.sym;
        // Escape and Tab are the shell's (back key, focus); ImGui never sees them, so it does not
        // undo an edit on Escape nor move its own focus on Tab.
        if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
          if (down && e.key.repeat == 0) session.key_down(Key::Back);
          if (!down) session.key_up(Key::Back);
          return;
        }
        if (key == SDLK_TAB) {
          if (down) session.key_down((e.key.keysym.mod & KMOD_SHIFT) != 0 ? Key::BackTab : Key::Tab);
          return;
        }
        if (session.entry_focused() && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
          if (down && e.key.repeat == 0) session.key_down(Key::Submit);
          return;
        }
        if (!session.entry_focused() && (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE)) {
          if (down && e.key.repeat == 0) session.key_down(Key::Activate);
          return;
        }
        // A plain printable key only types (its text comes as SDL_TEXTINPUT); everything else,
        // its release included, is an editing key for the entry.
        const Uint16 mod = e.key.keysym.mod;
        const bool shortcut = (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
        if (down && !shortcut && key >= 32 && key < 127) return;
        session.editing_key({static_cast<int>(e.key.keysym.scancode), down, (mod & KMOD_CTRL) != 0,
                             (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_GUI) != 0});
        return;
      }
      case SDL_TEXTINPUT: session.text_input(e.text.text); return;
      default: return;
    }
  };

  WindowEnd end = WindowEnd::Quit;
  for (;;) {
    // One look at the display a frame: SDL's timed wait looks again at every wake-up, several
    // reads of its connection a frame, where a bare window sleeping to the slot makes one.
    if (const platform::TimeNs wait = pacer.wait(now_ns()); wait > 0)
      std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) handle(e);
    if (closed) {
      end = WindowEnd::Closed;
      break;
    }
    if (options.stop_requested && options.stop_requested()) {
      end = WindowEnd::Stopped;
      break;
    }
    if (resized) {
      resized = false;
      if (!attach_surface()) return failed();
    }
    const platform::TimeNs now = now_ns();
    if (!pacer.due(now)) continue;
    session.before_frame();
    runtime.run_frame(now);
    pacer.frame_ran(now);
    ++stats.frames;
    if (runtime.ended()) break;
    // A second start asking for the window is looked for every eighth frame, a few times a
    // second: soon enough for a person, and not a system call every frame.
    if (options.raise_requested && stats.frames % 8 == 0 && options.raise_requested()) {
      SDL_RestoreWindow(sdl.window);
      SDL_RaiseWindow(sdl.window);
    }
    if (options.take_notice)
      if (auto notice = options.take_notice()) session.show_notice(std::move(*notice));
    if (options.after_frame) options.after_frame();

    const Redraw redraw = session.after_frame();
    if (redraw == Redraw::None) continue;
    std::vector<Box> boxes;
    if (redraw == Redraw::Tickers) {
      boxes = session.dirty_boxes();
      if (boxes.empty()) continue;
    }
    if (session.take_fonts_changed()) canvas.fonts_changed();
    // A strip-only redraw moves the tickers in the last frame's drawing rather than build the
    // whole frame again for them.
    ImDrawData* data = redraw == Redraw::Tickers ? session.moved_tickers() : nullptr;
    if (data == nullptr) {
      canvas.new_frame();
      ImGui_ImplSDL2_NewFrame();
      const float dt = static_cast<float>(static_cast<double>(now - last_compose) / 1e9);
      last_compose = now;
      data = session.compose(dt);
    }
    if (redraw == Redraw::Full) {
      canvas.render(data);
      SDL_UpdateWindowSurface(sdl.window);
      ++stats.full_redraws;
    } else {
      canvas.render(data, &boxes);
      std::vector<SDL_Rect> rects;
      rects.reserve(boxes.size());
      for (const Box& b : boxes)
        rects.push_back({static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.w), static_cast<int>(b.h)});
      SDL_UpdateWindowSurfaceRects(sdl.window, rects.data(), static_cast<int>(rects.size()));
      ++stats.strip_redraws;
    }
    if (stats.full_redraws == 1 && redraw == Redraw::Full) {
      stats.first_frame_ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - options.started).count();
      if (options.report_stats) std::fprintf(stderr, "window: first frame after %.1f ms\n", stats.first_frame_ms);
    }
  }
  SDL_StopTextInput();
  if (options.report_stats) {
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    std::fprintf(stderr, "window: %ld frames, %ld full redraws, %ld strip redraws, font atlas %dx%d\n", stats.frames,
                 stats.full_redraws, stats.strip_redraws, atlas->TexWidth, atlas->TexHeight);
  }
  if (stats_out != nullptr) *stats_out = stats;
  return end;
}

}  // namespace shell::window
