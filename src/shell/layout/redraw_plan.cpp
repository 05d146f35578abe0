#include "shell/layout/redraw_plan.h"

#include "shell/layout/look.h"

namespace shell::layout {

bool is_ticker_text(const platform::Object& object) {
  return object.kind == platform::ObjectKind::Label && role_of(object) == Role::Ticker;
}

Redraw RedrawPlanner::after_frame(const platform::Scene& scene) {
  if (valid_ && scene.revision() == revision_) return Redraw::None;
  bool changed = !valid_ || seen_.size() != scene.slot_count();
  seen_.resize(scene.slot_count());
  places_.clear();
  for (std::uint32_t i = 0; i < scene.slot_count(); ++i) {
    Seen& seen = seen_[i];
    if (!scene.alive(i)) {
      if (seen.alive) {
        changed = true;
        seen = Seen{};
      }
      continue;
    }
    // The scene is read through a const reference: a mutable at() would drop every world map.
    const platform::Object& o = scene.at(i);
    if (!seen.alive) {
      seen.alive = true;
      seen.ticker = is_ticker_text(o);
      changed = true;
    }
    if (seen.kind != o.kind || seen.active != o.active || seen.parent != o.parent || seen.text != o.text) {
      seen.kind = o.kind;
      seen.active = o.active;
      seen.parent = o.parent;
      seen.text = o.text;
      changed = true;
    }
    if (seen.ticker) places_.push_back(scene.world_affine(i).origin);
  }
  Redraw result = Redraw::None;
  if (changed || places_.size() != tickers_.size()) result = Redraw::Full;
  else if (places_ != tickers_) result = Redraw::Tickers;
  revision_ = scene.revision();
  tickers_.swap(places_);
  valid_ = true;
  return result;
}

}  // namespace shell::layout
