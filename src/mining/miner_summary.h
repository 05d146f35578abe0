#pragma once
// What the player has, in figures: the QZT a second that the rented miners earn together, the
// miner slots in use ("9/16"), a pointer to the shop while nothing is rented, and the shop's
// header (the balance and the free slots).
//
// Per frame (update): reads the slots and the balance from the store and sets the texts; a text
// that reads as before is left alone, so unchanged frames cause no redraw. Every field is
// optional: a screen without the shop's header simply leaves those unwired.

#include <optional>

#include "platform/component.h"

namespace app {

class MinerSummary : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  platform::ObjectRef earning;      // "0.00012 QZT/s"
  platform::ObjectRef slots;        // "9/16"
  platform::ObjectRef noMiners;     // shown while no slot holds a miner
  platform::ObjectRef shopBalance;  // "12.34632 QZT"
  platform::ObjectRef shopSlots;    // "7 of 16 slots free"

  void update() override;

 private:
  std::optional<bool> none_rented_;  // as last shown; nothing before the first frame
};

}  // namespace app
