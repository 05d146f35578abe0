/*
 * Queues presses as events arrive and pays them out over frames, one held frame each.
 */
#include "shell/window/key_latch.h"

namespace shell::window {

void KeyLatch::key_down(int code) {
  Key& k = keys_[code];
  // A repeated down without an up between must not queue another press.
  if (k.down) return;
  k.down = true;
  ++k.queued;
}

void KeyLatch::key_up(int code) { keys_[code].down = false; }

std::set<int> KeyLatch::next_frame() {
  std::set<int> held;
  for (auto& [code, k] : keys_) {
    if (k.queued > 0) {
      if (k.reported) {
        k.reported = false;  // a frame of "up" so that the next press is a new one
      } else {
        --k.queued;
        k.reported = true;
      }
    } else {
      k.reported = k.down;
    }
    if (k.reported) held.insert(code);
  }
  // A key is forgotten only once it is up, has nothing queued and was last reported up.
  std::erase_if(keys_, [](const auto& entry) {
    const Key& k = entry.second;
    return !k.down && k.queued == 0 && !k.reported;
  });
  return held;
}

bool KeyLatch::pending() const {
  for (const auto& [code, k] : keys_)
    if (k.queued > 0 || (k.reported && !k.down)) return true;
  return false;
}

}  // namespace shell::window
