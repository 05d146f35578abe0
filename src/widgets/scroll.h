#pragma once
// Scroll: a news ticker. While any part of its text is on the screen it moves the text left at
// a constant speed; once the text is off the screen it puts it back where it started, if told to
// repeat.
//
// start() maps the screen through the camera of the canvas that encloses the component and
// notes the text's starting place; update() moves the text once every frame. Without a canvas
// or a camera the ticker logs why once at start-up and stays still.

#include <cstdint>

#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/scene.h"

namespace widgets {

class Scroll : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  void start() override;
  void update() override;

  bool repeat = false;               // back to the start once off the screen
  std::int32_t scrollSpeed = 0;      // world units per second; negative moves it right
  platform::ObjectRef textToScroll;  // any element with a rectangle

 private:
  platform::Rect screen;  // the visible world, from start-up on
  platform::Vec3 startPosition;
  bool running_ = false;  // start-up found the canvas, its camera and the text
};

}  // namespace widgets
