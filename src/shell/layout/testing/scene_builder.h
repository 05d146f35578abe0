/*
 * Wraps a test's scene so that one call adds an object and returns its index, which later calls
 * take as their parent. panel, label and button fix the kind and forward to add, while canvas
 * creates the root and its camera directly. The scene is borrowed and must outlive the builder.
 */
#pragma once
// Builds small screens by hand for the window's tests: objects with a kind, a style and a text.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/scene.h"

namespace shell::layout::testing {

class SceneBuilder {
 public:
  explicit SceneBuilder(platform::Scene& scene) : scene_(scene) {}

  std::uint32_t add(std::uint32_t parent, std::string name, platform::ObjectKind kind,
                    std::initializer_list<std::pair<const char*, const char*>> style = {}, std::string text = {},
                    bool shown = true) {
    platform::Object o;
    o.name = std::move(name);
    o.kind = kind;
    o.text = std::move(text);
    o.active = shown;
    // When a key is listed twice, the later value wins.
    for (const auto& [k, v] : style) o.style[k] = v;
    return scene_.create(std::move(o), parent);
  }
  std::uint32_t panel(std::uint32_t parent, std::string name,
                      std::initializer_list<std::pair<const char*, const char*>> style = {}, bool shown = true) {
    return add(parent, std::move(name), platform::ObjectKind::Panel, style, {}, shown);
  }
  std::uint32_t label(std::uint32_t parent, std::string name, std::string text,
                      std::initializer_list<std::pair<const char*, const char*>> style = {}) {
    // Labels made here start active; a hidden one needs add with `shown` false.
    return add(parent, std::move(name), platform::ObjectKind::Label, style, std::move(text));
  }
  std::uint32_t button(std::uint32_t parent, std::string name, std::string text,
                       std::initializer_list<std::pair<const char*, const char*>> style = {}) {
    return add(parent, std::move(name), platform::ObjectKind::Button, style, std::move(text));
  }
  // The canvas of the app's screens: 420 x 860 world units through an orthographic camera.
  std::uint32_t canvas() {
    // The canvas refers to camera 0, so call this before the scene has any other camera. The
    // position 210, 430 is the middle of the 420 by 860 rect.
    scene_.cameras().push_back(platform::Camera{"UICamera", {210, 430, -10}, 430, 420, 860});
    platform::Object o;
    o.name = "Canvas";
    o.canvas = true;
    o.camera = 0;
    o.has_rect = true;
    o.rect = {0, 0, 420, 860};
    o.style = {{"layout", "overlay"}, {"background", "#0E1726"}};
    return scene_.create(std::move(o));
  }
  // Gives mutable access, for fields that add has no parameter for.
  platform::Object& at(std::uint32_t index) { return scene_.at(index); }

 private:
  platform::Scene& scene_;
};

}  // namespace shell::layout::testing
