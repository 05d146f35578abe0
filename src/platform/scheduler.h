#pragma once
// Due work of the frame loop: repeating invocations and routine waits, in due-time order.
//
// run_due() takes a snapshot of what is due when it begins. Work that a callback adds, even for
// a time already past, waits for the next frame: serving it now could loop forever on a period
// of zero and would let one frame's callbacks see each other's half-done effects.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace platform {

using TimeNs = std::int64_t;
inline constexpr TimeNs kNsPerSecond = 1'000'000'000;
inline TimeNs seconds_to_ns(double seconds) { return static_cast<TimeNs>(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5)); }

class Scheduler {
 public:
  // Due time first, then the order of scheduling.
  using Key = std::pair<TimeNs, std::uint64_t>;

  Key add(TimeNs due, std::function<void()> fire) {
    Key key{due, next_seq_++};
    entries_.emplace(key, std::move(fire));
    return key;
  }
  void cancel(const Key& key) { entries_.erase(key); }
  bool pending(const Key& key) const { return entries_.contains(key); }
  std::size_t size() const { return entries_.size(); }

  void run_due(TimeNs now) {
    const std::uint64_t horizon = next_seq_;
    due_.clear();
    for (const auto& [key, fire] : entries_) {
      if (key.first > now) break;
      if (key.second < horizon) due_.push_back(key);
    }
    for (const Key& key : due_) {
      auto it = entries_.find(key);
      if (it == entries_.end()) continue;  // cancelled by an earlier callback of this frame
      std::function<void()> fire = std::move(it->second);
      entries_.erase(it);
      fire();
    }
  }

 private:
  std::map<Key, std::function<void()>> entries_;
  std::vector<Key> due_;
  std::uint64_t next_seq_ = 0;
};

}  // namespace platform
