#pragma once
// Decides, after a frame ran, what of the screen must be drawn again (the window's pixels, the
// web page's elements).
//
// Scene::revision() grows with every change, the ticker's steps included, and redrawing the
// whole phone for each step of the ticker costs most of a core in software. So a change is
// sorted: a change to anything but the tickers' places redraws everything; a ticker that only
// moved redraws its strip; a revision bump that changed nothing drawn redraws nothing.

#include <cstdint>
#include <vector>

#include "platform/geometry.h"
#include "platform/scene.h"

namespace shell::layout {

enum class Redraw { None, Tickers, Full };

class RedrawPlanner {
 public:
  Redraw after_frame(platform::Scene& scene);
  // Forgets what was drawn, so that the next frame draws everything (a resize, an expose).
  void invalidate() { valid_ = false; }

 private:
  std::uint64_t revision_ = 0;
  std::uint64_t still_ = 0;
  std::vector<platform::Vec3> tickers_;
  bool valid_ = false;
};

// Labels with the ticker role: their place is the only thing drawn that moves on its own.
bool is_ticker_text(const platform::Object& object);

}  // namespace shell::layout
