#pragma once
// Decides, after a frame ran, what of the screen must be drawn again (the window's pixels, the
// web page's elements).
//
// Scene::revision() grows with every change, the ticker's steps included, and redrawing the
// whole phone for each step of the ticker costs most of a core in software. So a change is
// sorted: a change to anything but the tickers' places redraws everything; a ticker that only
// moved redraws its strip; a revision bump that changed nothing drawn redraws nothing.
//
// The revision grows every frame the ticker runs (a still one too), so this check runs 60 times
// a second: it compares each object with what it kept of it the last time (the text only of what
// is shown, and compared, not hashed byte by byte), and sorts out the tickers once per object.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/scene.h"

namespace shell::layout {

enum class Redraw { None, Tickers, Full };

class RedrawPlanner {
 public:
  Redraw after_frame(const platform::Scene& scene);
  // Forgets what was drawn, so that the next frame draws everything (a resize, an expose).
  void invalidate() { valid_ = false; }

 private:
  // What was drawn of one scene slot. Slots are never reused, so a slot's ticker role is
  // decided once, when its object is first seen.
  struct Seen {
    bool alive = false;
    bool ticker = false;
    bool active = false;
    platform::ObjectKind kind = platform::ObjectKind::Panel;
    std::uint32_t parent = UINT32_MAX;
    std::string text;
  };
  std::uint64_t revision_ = 0;
  std::vector<Seen> seen_;
  std::vector<platform::Vec3> tickers_;
  std::vector<platform::Vec3> places_;  // this frame's, kept to reuse its room
  std::vector<char> shown_;             // this frame's, by slot
  bool valid_ = false;
};

// Labels with the ticker role: their place is the only thing drawn that moves on its own.
bool is_ticker_text(const platform::Object& object);

}  // namespace shell::layout
