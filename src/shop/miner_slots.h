#pragma once
// The first free miner slot, as every rental looks for it.

#include <array>
#include <optional>

#include "platform/prefs.h"
#include "state/keys.h"
#include "state/resolved_keys.h"

namespace app {

// Tests "zan1", "zan2", ... in order and stops at the first that holds no slot code; later
// slots are not read. Nothing when all sixteen are occupied.
inline std::optional<int> first_free_slot(const platform::PrefStore& prefs) {
  for (int i = 0; i < state::kSlotCount; ++i)
    if (!state::is_slot_code(prefs.get_float(state::kSlotKeys[static_cast<std::size_t>(i)]))) return i;
  return std::nullopt;
}

// The same for the reads of every frame: all sixteen are read at once, which tells the same.
inline std::optional<int> first_free_slot(const platform::PrefStore& prefs, const state::ResolvedKeys& keys) {
  const std::array<float, state::kSlotCount> slots = keys.read_slots(prefs);
  for (int i = 0; i < state::kSlotCount; ++i)
    if (!state::is_slot_code(slots[static_cast<std::size_t>(i)])) return i;
  return std::nullopt;
}

}  // namespace app
