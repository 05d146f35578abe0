#pragma once
// A person's tap in a front end, as against a script's: a button whose style names `ask_first`
// ("Component.Operation") calls that operation instead of its own, which asks before the
// button's own operation goes ahead (the withdrawal's sheet). Scripts and tests tap the button
// itself and reach its own operation, as a scripted purchase skips the store's dialog.

#include <cstdint>

#include "platform/runtime.h"

namespace shell::layout {

// Posts the tap of `object` for the next frame: the button's own, or its `ask_first`.
void post_person_tap(platform::Runtime& runtime, std::uint32_t object);

}  // namespace shell::layout
