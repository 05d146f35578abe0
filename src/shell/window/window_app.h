#pragma once
// The desktop window: a phone-shaped, resizable SDL window that runs the runtime's frames at
// the frame rate, draws only what changed and sleeps on its event queue in between.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/error_or.h"
#include "platform/purchasing.h"
#include "platform/runtime.h"
#include "shell/window/fetch_watch.h"

namespace shell::window {

// The window's class (X11's WM_CLASS, Wayland's app id): the desktop entry's StartupWMClass
// names it, so the desktop tells the window belongs to its launcher.
inline constexpr const char* kWindowClass = "qzt-miner";

struct WindowOptions {
  std::string title = "QZT Vantor Miner";
  int fps = 60;
  // Pixels per logical pixel; 0 takes the display's scale (its DPI against 96).
  float scale = 0;
  // Asked between frames; true ends the loop (a shutdown signal arrived).
  std::function<bool()> stop_requested;
  // When the process started, for the time to the first frame.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Writes the window's figures (first frame, frames, redraws) to standard error at the end.
  bool report_stats = false;
  // The store's dialog offers failing a purchase on purpose.
  bool purchase_test_menu = false;
  // Asked every few frames: true brings the window to the front (a second start asked).
  std::function<bool()> raise_requested;
  // Asked after every frame: a notice to show in the window's dialog, if one arose.
  std::function<std::optional<Notice>()> take_notice;
  // Called after every frame, once the frame's input has been taken (the window's dump a signal
  // asked for is written there).
  std::function<void()> after_frame;
};

enum class WindowEnd { Quit, Closed, Stopped };

struct WindowStats {
  double first_frame_ms = 0;
  long frames = 0;
  long full_redraws = 0;
  long strip_redraws = 0;
};

// Whether a display is named for the video driver in use (it is opened by run_window()).
platform::ErrorOr<void> display_available();

// Runs until the app quits (Runtime::ended), the window is closed or stop_requested() holds.
// Closing does not save: the caller ends the app in order, as after QuitButtonOK. Fails of kind
// Unavailable when there is no display to open, else when the window cannot be made or drawn.
platform::ErrorOr<WindowEnd> run_window(platform::Runtime& runtime, platform::PurchaseService* purchases,
                                        const WindowOptions& options, WindowStats* stats = nullptr);

}  // namespace shell::window
