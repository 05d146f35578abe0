#include "widgets/back_closes.h"

#include "platform/input.h"
#include "platform/runtime.h"

namespace widgets {

const platform::ComponentClass& BackCloses::component_class() {
  static const platform::ComponentClass c = platform::ClassBuilder<BackCloses>("BackCloses")
                                                .field("panel", &BackCloses::panel, {platform::ObjectKind::Panel})
                                                .build();
  return c;
}

void BackCloses::update() {
  if (!rt().input().key_down(platform::kBackKeyCode)) return;
  if (panel.shown()) panel.hide();
}

}  // namespace widgets
