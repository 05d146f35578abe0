/*
 * Turns the stored miner slots and the balance into four label texts and the visibility of one
 * panel. Each frame update() sums up the slots, rounds the balance and compares the result with
 * shown_, the figures behind the present texts. Only a difference makes the texts again and raises
 * texts_revision_, which goes to the labels with each text. The panel is switched apart from that,
 * when the player goes from no miners to some or back.
 */
#include "mining/miner_summary.h"

#include <bit>

#include "mining/earning_units.h"
#include "platform/runtime.h"
#include "platform/text/numbers.h"
#include "state/keys.h"

namespace app {

namespace {

// Skips a label that was left unwired or whose object is gone, so update() can offer all four
// texts without checks.
void set_if_wired(const platform::ObjectRef& label, const std::string& text, platform::TextStamp& stamp,
                  std::uint64_t revision) {
  if (!label.empty() && label.alive()) label.set_text(text, stamp, revision);
}

}  // namespace

const platform::ComponentClass& MinerSummary::component_class() {
  using platform::ObjectKind;
  using M = MinerSummary;
  static const platform::ComponentClass c = platform::ClassBuilder<M>("MinerSummary")
                                                .field("earning", &M::earning, {ObjectKind::Label})
                                                .field("slots", &M::slots, {ObjectKind::Label})
                                                .field("noMiners", &M::noMiners, {ObjectKind::Panel})
                                                .field("shopBalance", &M::shopBalance, {ObjectKind::Label})
                                                .field("shopSlots", &M::shopSlots, {ObjectKind::Label})
                                                .build();
  return c;
}

void MinerSummary::update() {
  platform::PrefStore& prefs = rt().prefs();
  const state::ResolvedKeys& keys = keys_.in(prefs);
  int occupied = 0, units = 0;
  for (const float slot : keys.read_slots(prefs)) {
    // A slot is occupied by what it earns, not by being non-zero: a value worth 0 units counts as
    // free.
    const int u = earning_units(slot);
    occupied += u > 0 ? 1 : 0;
    units += u;
  }
  const auto& culture = rt().culture();
  const float balance = static_cast<float>(rounded_balance_.of(prefs.get_float(keys.balance)));
  const Shown now{units, occupied, std::bit_cast<std::uint32_t>(balance), &culture};
  // The first frame always gets in here, even with all figures at zero: shown_.culture starts null
  // and &culture can't be.
  if (!(now == shown_)) {
    earning_text_ = units_text(units, culture) + " QZT/s";
    slots_text_ = std::to_string(occupied) + "/" + std::to_string(state::kSlotCount);
    shop_balance_text_ = platform::text::float_text(balance, culture) + " QZT";
    const int free = state::kSlotCount - occupied;
    shop_slots_text_ = free == 1 ? "1 of 16 slots free" : std::to_string(free) + " of 16 slots free";
    shown_ = now;
    ++texts_revision_;
  }
  set_if_wired(earning, earning_text_, stamps_[0], texts_revision_);
  set_if_wired(slots, slots_text_, stamps_[1], texts_revision_);
  set_if_wired(shopBalance, shop_balance_text_, stamps_[2], texts_revision_);
  set_if_wired(shopSlots, shop_slots_text_, stamps_[3], texts_revision_);
  const bool none = occupied == 0;
  // An empty none_rented_ differs from both true and false, so the first frame sets the panel
  // whichever way it starts.
  if (none_rented_ != none && !noMiners.empty() && noMiners.alive()) noMiners.set_active(none);
  none_rented_ = none;
}

}  // namespace app
