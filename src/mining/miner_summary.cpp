#include "mining/miner_summary.h"

#include "platform/runtime.h"
#include "platform/text/numbers.h"
#include "state/keys.h"

namespace app {

namespace {

// A tier's earning a second in hundred-thousandths of a QZT: R1 earns 1, R4 earns 4. Whole
// units keep the sum exact, where adding 32-bit rates would show 0.00011999999.
int earning_units(float slot) {
  for (std::size_t t = 0; t < state::kTiers.size(); ++t)
    if (slot == state::kTiers[t].slot_code()) return static_cast<int>(t) + 1;
  return 0;
}

std::string units_text(int units, const platform::text::Culture& culture) {
  std::string fraction = std::to_string(units % 100000);
  fraction.insert(0, 5 - fraction.size(), '0');
  return std::to_string(units / 100000) + culture.decimal_separator() + fraction;
}

void set_if_wired(const platform::ObjectRef& label, const std::string& text) {
  if (!label.empty() && label.alive()) label.set_text(text);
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
  const platform::PrefStore& prefs = rt().prefs();
  int occupied = 0, units = 0;
  for (std::string_view key : state::kSlotKeys) {
    const int u = earning_units(prefs.get_float(key));
    occupied += u > 0 ? 1 : 0;
    units += u;
  }
  const auto& culture = rt().culture();
  set_if_wired(earning, units_text(units, culture) + " QZT/s");
  set_if_wired(slots, std::to_string(occupied) + "/" + std::to_string(state::kSlotCount));
  const float balance = static_cast<float>(platform::text::round_half_away(prefs.get_float(state::kBalance), 5));
  set_if_wired(shopBalance, platform::text::float_text(balance, culture) + " QZT");
  const int free = state::kSlotCount - occupied;
  set_if_wired(shopSlots, free == 1 ? "1 of 16 slots free" : std::to_string(free) + " of 16 slots free");
  const bool none = occupied == 0;
  if (none_rented_ != none && !noMiners.empty() && noMiners.alive()) noMiners.set_active(none);
  none_rented_ = none;
}

}  // namespace app
