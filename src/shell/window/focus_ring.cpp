/*
 * Remembers the focused object by its id, not its position, so a new order keeps the focus while
 * that object is still listed.
 */
#include "shell/window/focus_ring.h"

#include <algorithm>

namespace shell::window {

void FocusRing::set_order(std::vector<std::uint32_t> order) {
  order_ = std::move(order);
  if (current_ && std::find(order_.begin(), order_.end(), *current_) == order_.end()) current_.reset();
}

void FocusRing::step(int direction) {
  from_keyboard_ = true;
  if (order_.empty()) {
    current_.reset();
    return;
  }
  const auto n = static_cast<long>(order_.size());
  long at = -1;
  if (current_) at = std::find(order_.begin(), order_.end(), *current_) - order_.begin();
  // Starts just outside the list: forward from -1 reaches 0, backward from n reaches n - 1.
  if (at < 0 || at >= n) at = direction > 0 ? -1 : n;
  at = ((at + direction) % n + n) % n;
  current_ = order_[static_cast<std::size_t>(at)];
}

void FocusRing::next() { step(1); }
void FocusRing::previous() { step(-1); }

void FocusRing::focus(std::uint32_t object) {
  current_ = object;
  from_keyboard_ = false;
}

}  // namespace shell::window
