#pragma once
// Closes a panel with the back key, as the back key closes the shop and the withdrawal: for the
// panels that sit over the main screen (the history, About). A press while the panel is hidden
// does nothing here; the navigation's own handling of the key is unchanged.
//
// Per frame (update): when the back key went down this frame and the panel is shown, hides it.

#include "platform/component.h"

namespace widgets {

class BackCloses : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  platform::ObjectRef panel;

  void update() override;
};

}  // namespace widgets
