#include "widgets/scroll.h"

#include <optional>
#include <string>

#include "platform/runtime.h"

namespace widgets {

using platform::ObjectKind;
using platform::Rect;
using platform::Vec3;

const platform::ComponentClass& Scroll::component_class() {
  static const platform::ComponentClass c = platform::ClassBuilder<Scroll>("Scroll")
                                                .value("repeat", &Scroll::repeat)
                                                .value("scrollSpeed", &Scroll::scrollSpeed)
                                                .field("textToScroll", &Scroll::textToScroll,
                                                       {ObjectKind::Panel, ObjectKind::Label, ObjectKind::Entry,
                                                        ObjectKind::Button, ObjectKind::PurchaseButton})
                                                .build();
  return c;
}

void Scroll::start() {
  platform::Scene& scene = rt().scene();
  const std::optional<std::uint32_t> canvas = scene.enclosing_canvas(object().index());
  if (!canvas) {
    rt().log().write("Scroll: no canvas encloses the ticker; it stays still.");
    return;
  }
  const platform::Camera* camera = scene.camera_of_canvas(*canvas);
  if (camera == nullptr) {
    rt().log().write("Scroll: the canvas \"" + scene.at(*canvas).name +
                     "\" renders through no camera; the ticker stays still.");
    return;
  }
  const Vec3 p0 = camera->screen_to_world({0, 0, 0});
  const Vec3 p1 =
      camera->screen_to_world({static_cast<float>(rt().screen_width()), static_cast<float>(rt().screen_height()), 0});
  screen = Rect{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y};
  startPosition = textToScroll.world_position();
  running_ = true;
}

void Scroll::update() {
  if (!running_) return;
  const auto corners = textToScroll.world_corners();
  const Rect text{corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
  // Strict on every side: a text that only touches the screen's edge is off it.
  const bool overlaps = screen.x + screen.width > text.x && screen.x < text.x + text.width &&
                        screen.y + screen.height > text.y && screen.y < text.y + text.height;
  if (overlaps) {
    const float d = rt().frame_seconds() * static_cast<float>(scrollSpeed);
    textToScroll.translate_local(Vec3{-1.0f * d, 0.0f * d, 0.0f * d});
  } else if (repeat) {
    textToScroll.set_world_position(startPosition);
  }
}

}  // namespace widgets
