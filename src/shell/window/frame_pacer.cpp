#include "shell/window/frame_pacer.h"

#include <algorithm>

namespace shell::window {

FramePacer::FramePacer(int fps) : period_(platform::kNsPerSecond / std::max(1, fps)) {}

void FramePacer::frame_ran(platform::TimeNs now) {
  const platform::TimeNs slots = now / period_ + 1;
  next_ = std::max(next_ + period_, slots * period_);
}

int FramePacer::wait_ms(platform::TimeNs now) const {
  if (next_ <= now) return 0;
  return static_cast<int>((next_ - now + 999'999) / 1'000'000);
}

}  // namespace shell::window
