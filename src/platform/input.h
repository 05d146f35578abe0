#pragma once
// Input of one frame: the keys' state and the queue of user-interface events.

#include <cstdint>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace platform {

inline constexpr int kBackKeyCode = 27;  // the device's back key arrives as escape

struct TapEvent {
  std::uint32_t object;
};
struct TextEditEvent {
  std::uint32_t object;
  std::string text;  // the whole new text of the entry
};
using UiEvent = std::variant<TapEvent, TextEditEvent>;

class Input {
 public:
  // The shell reports which keys are held at the start of a frame; a key counts as gone down in
  // the first frame that finds it held, so holding it counts once.
  void begin_frame(const std::set<int>& held) {
    if (held.empty() && held_.empty() && pressed_.empty()) {  // most frames: no key at all
      went_down_.clear();
      return;
    }
    went_down_.swap(pressed_);
    pressed_.clear();
    for (int key : held)
      if (!held_.contains(key)) went_down_.insert(key);
    held_ = held;
  }
  // A key that went down and up again before the next frame: it counts as gone down in that
  // frame, whatever the held state says (two quick presses are two presses).
  void press(int code) { pressed_.insert(code); }
  bool key_down(int code) const { return went_down_.contains(code); }
  bool key_held(int code) const { return held_.contains(code); }

 private:
  std::set<int> held_;
  std::set<int> went_down_;
  std::set<int> pressed_;
};

}  // namespace platform
