#pragma once
// StoredEntry: a text entry that shows the text stored under a key each time it comes on the
// screen, so a form opened again starts from what was saved rather than from an empty entry or
// from an edit that was never confirmed. What the person then types is theirs: nothing here
// touches the entry while it stays on the screen, and nothing here writes the store.
//
// update() compares, once every frame, whether the entry is shown with the frame before; on the
// frame it appears (the first frame included) it takes the stored text. Buttons and start-ups
// run before the frame's updates, so a form shown by either is filled before it is drawn.

#include <string>

#include "platform/component.h"
#include "platform/scene.h"

namespace widgets {

class StoredEntry : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  void update() override;

  platform::ObjectRef entry;
  std::string key;  // a string key of the preference store

 private:
  bool was_shown_ = false;
};

}  // namespace widgets
