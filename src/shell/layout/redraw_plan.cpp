#include "shell/layout/redraw_plan.h"

#include "shell/layout/look.h"

namespace shell::layout {

namespace {

// FNV-1a: the digest only has to notice a change, not to resist anyone.
struct Digest {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
};

}  // namespace

bool is_ticker_text(const platform::Object& object) {
  return object.kind == platform::ObjectKind::Label && role_of(object) == Role::Ticker;
}

Redraw RedrawPlanner::after_frame(platform::Scene& scene) {
  if (valid_ && scene.revision() == revision_) return Redraw::None;
  Digest still;
  std::vector<platform::Vec3> tickers;
  for (std::uint32_t i = 0; i < scene.slot_count(); ++i) {
    if (!scene.alive(i)) continue;
    const platform::Object& o = scene.at(i);
    still.value(i);
    still.value(o.kind);
    still.value(o.active);
    still.value(o.parent);
    still.value(o.text.size());
    still.bytes(o.text.data(), o.text.size());
    if (is_ticker_text(o)) tickers.push_back(scene.world_affine(i).origin);
  }
  Redraw result = Redraw::None;
  if (!valid_ || still.h != still_ || tickers.size() != tickers_.size()) result = Redraw::Full;
  else if (tickers != tickers_) result = Redraw::Tickers;
  revision_ = scene.revision();
  still_ = still.h;
  tickers_ = std::move(tickers);
  valid_ = true;
  return result;
}

}  // namespace shell::layout
