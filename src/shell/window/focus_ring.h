#pragma once
// Keyboard focus: Tab and Shift+Tab move through what can be used on the screen now.
//
// The order is rebuilt from the layout whenever the screen changes; focus stays on the same
// object while it can still be reached and is dropped when it cannot (its panel closed).

#include <cstdint>
#include <optional>
#include <vector>

namespace shell::window {

class FocusRing {
 public:
  // The reachable objects, in reading order.
  void set_order(std::vector<std::uint32_t> order);
  void next();
  void previous();
  void focus(std::uint32_t object);  // a click gives focus without showing the ring
  void clear() { current_.reset(); }
  std::optional<std::uint32_t> current() const { return current_; }
  // The ring is drawn only after the keyboard moved the focus.
  bool visible() const { return current_.has_value() && from_keyboard_; }

 private:
  void step(int direction);
  std::vector<std::uint32_t> order_;
  std::optional<std::uint32_t> current_;
  bool from_keyboard_ = false;
};

}  // namespace shell::window
