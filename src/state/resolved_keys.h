#pragma once
// The keys a component reads every frame, resolved once in the store it reads, so a frame's reads
// hash nothing. The store is still read every frame; only finding the value is done once.

#include <array>
#include <cstddef>

#include "platform/prefs.h"
#include "state/keys.h"

namespace state {

struct ResolvedKeys {
  platform::PrefKey balance, reload, name, email, wallet, tag;
  std::array<platform::PrefKey, kSlotCount> slots;
  std::array<platform::PrefKey, kTiers.size()> counts;

  bool resolved() const { return balance.resolved(); }
  // The sixteen slots' values, "zan1" first, read from the store in one call.
  std::array<float, kSlotCount> read_slots(const platform::PrefStore& prefs) const {
    std::array<float, kSlotCount> values;
    prefs.get_floats(slots, values);
    return values;
  }
  // Resolves on first use; a component calls it at the top of its frame.
  const ResolvedKeys& in(platform::PrefStore& prefs) {
    if (resolved()) return *this;
    reload = prefs.resolve(kReload);
    name = prefs.resolve(kName);
    email = prefs.resolve(kEmail);
    wallet = prefs.resolve(kWallet);
    tag = prefs.resolve(kTag);
    for (std::size_t k = 0; k < slots.size(); ++k) slots[k] = prefs.resolve(kSlotKeys[k]);
    for (std::size_t t = 0; t < counts.size(); ++t) counts[t] = prefs.resolve(kTiers[t].count_key);
    balance = prefs.resolve(kBalance);  // last: it marks the set as resolved
    return *this;
  }
};

}  // namespace state
