#pragma once
// The welcome's place and a way back: a line of four dots that says which page of four is on
// view, and a Back button that turns to the page before (the welcome's own buttons only go
// forward). A page is on view when its first object is shown; Back sets the eleven page objects
// as the forward buttons do, the previous page shown and the others hidden.
//
// update() (per frame) sets the dots and shows Back on pages two to four, only when the page
// changed; Back runs when its button is tapped, in the frame's input step.

#include <array>

#include "platform/component.h"

namespace app {

class WelcomePager : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  static constexpr int kPages = 4;
  // The page groups: a1 a2 a3, b1 b2 b3, c1 c2 c3, d1 d2.
  std::array<platform::ObjectRef, 11> pages;
  platform::ObjectRef dots;
  platform::ObjectRef back;

  void Back();
  void update() override;

 private:
  int page_on_view() const;  // 0 to 3; 0 when none is
  void turn_to(int page);
  int shown_ = -1;
};

// "• · · ·   1 of 4"
std::string page_dots(int page, int pages);

}  // namespace app
