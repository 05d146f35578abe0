#pragma once
// The history panel: every rental, top-up and withdrawal the player made, newest first, with its
// time, amount and receipt number, and for a withdrawal whether its notice reached the relay.
//
// Per frame (update): only while the panel is shown, and only when the stored history differs
// from what the list last showed, the list's text is written anew.

#include <string>

#include "platform/component.h"
#include "platform/text/culture.h"

namespace app {

class HistoryList : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  platform::ObjectRef History;  // the panel
  platform::ObjectRef list;     // a long text label

  void update() override;

 private:
  std::string shown_;  // the stored text the list shows; the list starts from the screen's text
  bool filled_ = false;
};

// The list's text for the stored history text, newest entry first.
std::string history_text(std::string_view stored, const platform::text::Culture& culture);

}  // namespace app
