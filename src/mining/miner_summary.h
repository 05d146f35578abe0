#pragma once
// What the player has, in figures: the QZT a second that the rented miners earn together, the
// miner slots in use ("9/16"), a pointer to the shop while nothing is rented, and the shop's
// header (the balance and the free slots).
//
// Per frame (update): reads the slots and the balance from the store and sets the texts; a text
// that reads as before is left alone, so unchanged frames cause no redraw. Every field is
// optional: a screen without the shop's header simply leaves those unwired.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "mining/five_decimals.h"
#include "platform/component.h"
#include "platform/text/culture.h"
#include "state/resolved_keys.h"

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
  // The texts are made again only when what they show changes.
  struct Shown {
    int units = 0, occupied = 0;
    std::uint32_t balance_bits = 0;
    const platform::text::Culture* culture = nullptr;  // null before the first frame
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  std::optional<bool> none_rented_;  // as last shown; nothing before the first frame
  state::ResolvedKeys keys_;         // resolved in the first frame
  Shown shown_;
  FiveDecimals rounded_balance_;
  std::string earning_text_, slots_text_, shop_balance_text_, shop_slots_text_;
  std::uint64_t texts_revision_ = 0;  // counts the times the four texts were made
  // What each of the four labels was last set to, in the order above.
  std::array<platform::TextStamp, 4> stamps_;
};

}  // namespace app
