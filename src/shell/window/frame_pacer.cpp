/*
 * Moves the next frame to a later multiple of the period, counted from 0, after a frame runs.
 */
#include "shell/window/frame_pacer.h"

#include <algorithm>

namespace shell::window {

FramePacer::FramePacer(int fps) : period_(platform::kNsPerSecond / std::max(1, fps)) {}

void FramePacer::frame_ran(platform::TimeNs now) {
  const platform::TimeNs slots = now / period_ + 1;
  next_ = std::max(next_ + period_, slots * period_);
}

}  // namespace shell::window
