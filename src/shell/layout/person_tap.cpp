#include "shell/layout/person_tap.h"

#include <string>

#include "shell/layout/look.h"

namespace shell::layout {

void post_person_tap(platform::Runtime& runtime, std::uint32_t object) {
  const platform::Scene& scene = runtime.scene();
  const std::string_view ask = scene.alive(object) ? style_of(scene.at(object), "ask_first") : std::string_view{};
  const std::size_t dot = ask.find('.');
  if (dot == std::string_view::npos) {
    runtime.post(platform::TapEvent{object});
    return;
  }
  runtime.post(platform::DeferredCall{
      [&runtime, component = std::string(ask.substr(0, dot)), operation = std::string(ask.substr(dot + 1))] {
        if (platform::Component* c = runtime.find_component(component)) runtime.call_operation(*c, operation);
      }});
}

}  // namespace shell::layout
