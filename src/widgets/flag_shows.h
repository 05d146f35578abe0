#pragma once
// FlagShows: a control shown only once an integer flag of the store is set, such as the profile
// form's Cancel, which only a form filled in before may offer (a first run must finish it).
//
// update() (per frame), only while `panel` is shown: shows `control` when the flag under `key`
// reads other than 0, hides it otherwise.

#include <string>

#include "platform/component.h"

namespace widgets {

class FlagShows : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  platform::ObjectRef panel;
  platform::ObjectRef control;
  std::string key;  // an integer key of the preference store

  void update() override;
};

}  // namespace widgets
