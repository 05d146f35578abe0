#pragma once
// A stop request that sleeping handlers wake up for, so the server stops at once.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace partners {

class StopSignal {
 public:
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
  }
  bool stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
  }
  // Sleeps for `duration` unless a stop comes first; false when it did.
  template <class Rep, class Period>
  bool sleep_for(std::chrono::duration<Rep, Period> duration) {
    std::unique_lock lock(mutex_);
    return !cv_.wait_for(lock, duration, [this] { return stopping_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ = false;
};

}  // namespace partners
