#pragma once
// The front end's state between the runtime and the pixels, free of any window system: the
// layout of the scene, the pointer and keyboard, the focus ring, the purchase dialog, document
// scrolling and the ImGui context that draws it all. The window app feeds it SDL's events; the
// screenshot mode and the tests feed it directly.
//
// Per frame, in this order:
//   before_frame()   hands the runtime the keys held for the frame about to run;
//   runtime.run_frame(t);
//   after_frame()    says what must be drawn again (nothing, the ticker strips, everything);
//   compose(dt)      builds the ImGui frame (after the renderer's and platform's NewFrame);
//   the renderer draws ImGui's draw data, clipped to dirty_boxes() for a strip-only redraw.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/purchasing.h"
#include "platform/runtime.h"
#include "shell/layout/layout.h"
#include "shell/layout/redraw_plan.h"
#include "shell/window/focus_ring.h"
#include "shell/window/font_book.h"
#include "shell/window/key_latch.h"
#include "shell/window/purchase_dialog.h"
#include "shell/window/scene_painter.h"
#include "shell/window/view.h"

struct ImGuiContext;
struct ImDrawData;

namespace shell::window {

using namespace shell::layout;  // the layout and look the window shares with the web page

// Submit: Enter in an entry, which does what the entry's `enter` style says (the next entry, or
// a button's tap).
enum class Key { Back, Tab, BackTab, Activate, Submit };

class UiSession {
 public:
  // `purchases` may be null (no store: purchase buttons do nothing). The session installs its
  // dialog as the service's confirm handler and removes it again when it ends.
  UiSession(platform::Runtime& runtime, platform::PurchaseService* purchases);
  ~UiSession();
  UiSession(const UiSession&) = delete;  // the service and ImGui hold pointers to it
  UiSession& operator=(const UiSession&) = delete;

  // The window's size in pixels, and the pixels per logical pixel of the display. With a scale,
  // the screen is laid out for the window's own size at that scale (up to kWidestScreen logical
  // pixels wide, letterboxed beyond), so text keeps its size however the window is shaped;
  // without one (0), the phone's logical screen is fitted into the window (letterboxed), as a
  // screenshot of the phone's screen wants. The fonts are rasterised for the scale, so a HiDPI
  // window gets sharp text rather than stretched pixels. Returns an error text when the fonts
  // cannot be loaded.
  std::string set_display(int pixel_w, int pixel_h, float scale = 0);
  static constexpr float kWidestScreen = 1280;
  // The smallest screen the layout is made for: the window is never smaller (at its scale).
  static constexpr Box kMinimumScreen{0, 0, 320, 568};
  // True once after the font atlas changed: the renderer must upload it again.
  bool take_fonts_changed() { return std::exchange(fonts_changed_, false); }
  const View& view() const { return view_; }
  Box logical_screen() const { return screen_; }

  // --- input, in window pixels ---------------------------------------------------------------
  void pointer_moved(float x, float y);
  void pointer_pressed(float x, float y);
  void pointer_released(float x, float y);
  void pointer_left();
  void wheel(float steps);  // positive scrolls up
  void key_down(Key key);
  void key_up(Key key);
  // An editing key went down or up (a letter with Ctrl, an arrow, Backspace, Home, Shift, ...),
  // with the modifiers held at that moment. ImGui reads a key's state once a frame, so a press
  // and its release between two frames (fast typing, a key sent by a tool) would never be
  // seen: changes wait here and reach ImGui one per key a frame, in order with the typed text.
  struct KeyChange {
    int scancode = 0;  // ImGui's key map holds SDL's scancodes
    bool down = false;
    bool ctrl = false, shift = false, alt = false, super = false;
  };
  void editing_key(const KeyChange& change);
  // Typed text (UTF-8). An entry that is about to take the keyboard (Tab or a tap just reached
  // it) only starts to read text a frame or two later: what is typed meanwhile waits for it, so
  // fast typing after Tab loses nothing.
  void text_input(const char* utf8);
  bool editing() const { return painter_.editing().has_value(); }
  // An entry has the keyboard, or is about to have it.
  bool entry_focused() const { return editing() || entry_wanted_.has_value(); }

  // --- frames --------------------------------------------------------------------------------
  void before_frame();
  Redraw after_frame();
  // Builds the frame: sets ImGui's display and pointer, then NewFrame, draws, Render.
  ImDrawData* compose(float dt);
  // For a strip-only redraw: the last composed frame with its tickers moved on, without
  // building a frame; null when one must be built with compose().
  ImDrawData* moved_tickers();
  // The pixel boxes that a strip-only redraw must repaint.
  std::vector<Box> dirty_boxes() const;
  // Shows a notice in the window's dialog until the person dismisses it.
  void show_notice(Notice notice);
  // Forces a full redraw (a resize, an expose, a change of hover).
  void invalidate() { full_ = true; }

  const Layout& layout() const { return layout_; }
  const FontBook& fonts() const { return fonts_; }
  const PurchaseDialog& dialog() const { return dialog_; }
  PurchaseDialog& dialog() { return dialog_; }
  ImGuiContext* imgui() const { return imgui_; }

 private:
  static constexpr int kSettleFrames = 3;
  void relayout();
  // Asks the fonts for the glyphs of every text in the scene and the dialog.
  void want_glyphs();
  std::optional<std::uint32_t> target_at(float lx, float ly) const;
  void activate(std::uint32_t id);
  void refresh_focus_order();
  void want_entry(std::uint32_t id);
  void scroll_panel(std::uint32_t panel, float by);
  // Scrolls the focused control's panel so that the control is in view.
  void show_focused();
  void release_entry();
  bool strip_covered(std::size_t strip) const;

  platform::Runtime& runtime_;
  platform::PurchaseService* purchases_;
  ImGuiContext* imgui_ = nullptr;
  FontBook fonts_;
  ScenePainter painter_;
  PurchaseDialog dialog_;
  FocusRing focus_;
  KeyLatch keys_;
  RedrawPlanner planner_;
  Layout layout_;
  View view_;
  Box screen_;
  float font_scale_ = 0;
  bool fonts_changed_ = false;
  bool composed_ = false;  // ImGui's draw data is the last compose()'s, good for moved_tickers()

  bool full_ = true;
  bool layout_stale_ = true;
  bool dialog_was_open_ = false;
  int settle_ = kSettleFrames;
  float mouse_x_ = -1e9f, mouse_y_ = -1e9f;
  bool mouse_down_ = false;
  bool mouse_clicked_ = false;  // a press since the last compose, even if already released
  std::optional<std::uint32_t> hovered_;
  std::optional<std::uint32_t> pressed_;
  std::optional<std::uint32_t> activate_entry_;
  std::optional<std::uint32_t> entry_wanted_;  // the entry given the keyboard, until it reads text
  std::string typed_ahead_;                    // text typed before that entry reads it
  int wanted_for_ = 0;                         // frames composed since it was given the keyboard
  bool release_entry_ = false;
  // Editing keys and typed text on their way to ImGui, in the order they came.
  struct ImGuiInput {
    std::optional<KeyChange> key;
    std::string text;
  };
  std::vector<ImGuiInput> imgui_input_;
  void feed_imgui_input();
  std::optional<std::uint32_t> dragging_;  // a document being scrolled by drag
  float drag_y_ = 0;
  ScrollOffsets scroll_;                  // where each scrolling panel stands
  std::optional<std::uint32_t> panning_;  // a panel that a press may drag, once it moves far enough
  float pan_y_ = 0;
  bool panned_ = false;  // the press became a drag: its release taps nothing
};

}  // namespace shell::window
