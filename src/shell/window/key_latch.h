#pragma once
// Turns the window's key events into the held-key state that the runtime samples once a frame.
//
// The runtime sees a press as a key found held in one frame and not in the one before. A quick
// tap (down and up between two frames) or two taps in one frame interval would be lost if the
// shell only reported what is held when the frame begins, so presses queue up: each is reported
// held for one frame, with a frame of "up" between two of them.

#include <map>
#include <set>

namespace shell::window {

class KeyLatch {
 public:
  void key_down(int code);  // auto-repeat events must not reach it
  void key_up(int code);
  // The keys the runtime is to find held in the frame about to run.
  std::set<int> next_frame();
  // True while presses wait to be reported: the shell should run frames without sleeping long.
  bool pending() const;

 private:
  struct Key {
    bool down = false;      // physically
    int queued = 0;         // presses not yet reported
    bool reported = false;  // what the last frame was told
  };
  std::map<int, Key> keys_;
};

}  // namespace shell::window
