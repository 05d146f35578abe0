#pragma once
// Offers the four rental purchase buttons only while a miner slot is free; with all sixteen
// rented it shows the label saying so instead, so that no one pays for a rental that cannot be
// granted.
//
// Per frame (update): reads the slots and, only when the answer differs from the last frame's,
// shows or hides the buttons and the label; unchanged frames touch nothing, so they cause no
// redraw.

#include <optional>

#include "platform/component.h"
#include "state/resolved_keys.h"

namespace app {

class RentalOffer : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  platform::ObjectRef rentR1;
  platform::ObjectRef rentR2;
  platform::ObjectRef rentR3;
  platform::ObjectRef rentR4;
  platform::ObjectRef allRented;

  void update() override;

 private:
  std::optional<bool> all_rented_;  // as last shown; nothing before the first frame
  state::ResolvedKeys keys_;        // resolved in the first frame
};

}  // namespace app
