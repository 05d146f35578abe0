#pragma once
// When the window runs its frames and how long it may sleep in between.
//
// Frames fall on a grid of 1/fps from the start; a late frame skips the slots it missed rather
// than running them in a burst. Between frames the shell sleeps until the next slot and then
// takes the events that came meanwhile: an input only acts in a frame, so waking for it earlier
// would gain nothing. Timers and finished transfers are served by frames too (the runtime's
// due-work and HTTP steps), so the next slot is the earliest moment that matters.

#include "platform/scheduler.h"

namespace shell::window {

class FramePacer {
 public:
  explicit FramePacer(int fps);
  bool due(platform::TimeNs now) const { return now >= next_; }
  platform::TimeNs next_frame() const { return next_; }
  // A frame ran at `now`: the next one is the first slot of the grid after it.
  void frame_ran(platform::TimeNs now);
  // How long to sleep at `now` until the next slot, at least 0.
  platform::TimeNs wait(platform::TimeNs now) const { return next_ > now ? next_ - now : 0; }

 private:
  platform::TimeNs period_;
  platform::TimeNs next_ = 0;
};

}  // namespace shell::window
