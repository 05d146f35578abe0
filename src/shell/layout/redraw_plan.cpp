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
  shown_.assign(scene.slot_count(), 0);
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
    // A parent is made before its children, so its slot is the lower and its answer is ready.
    // The text of what is not shown is not drawn: it is compared once it shows, and showing it
    // is a change of its own or an ancestor's.
    const bool parent_shown = o.parent == UINT32_MAX || (o.parent < i && shown_[o.parent] != 0) || o.parent >= i;
    shown_[i] = parent_shown && o.active && o.kind != platform::ObjectKind::Template ? 1 : 0;
    if (seen.kind != o.kind || seen.active != o.active || seen.parent != o.parent ||
        (shown_[i] != 0 && seen.text != o.text)) {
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
