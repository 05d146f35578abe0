#include "widgets/flag_shows.h"

#include "platform/runtime.h"

namespace widgets {

const platform::ComponentClass& FlagShows::component_class() {
  using platform::ObjectKind;
  static const platform::ComponentClass c =
      platform::ClassBuilder<FlagShows>("FlagShows")
          .field("panel", &FlagShows::panel, {ObjectKind::Panel})
          .field("control", &FlagShows::control, {ObjectKind::Button, ObjectKind::Label, ObjectKind::Panel})
          .value("key", &FlagShows::key)
          .build();
  return c;
}

void FlagShows::update() {
  if (!panel.shown()) return;
  const bool set = rt().prefs().get_int(key) != 0;
  if (control.active_self() != set) control.set_active(set);
}

}  // namespace widgets
