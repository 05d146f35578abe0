#pragma once
// The notices the relay has not accepted yet, and the last accepted withdrawal's notice, kept in
// the preference store so that neither is lost when the app ends.
//
// Every operation reads the store afresh and writes back at once; none saves. The withdrawal's
// own save persists a new notice together with its deduction; a delivery saves the outbox
// itself. The keys contain a dot, which no key of the app's state does, so they cannot collide.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/prefs.h"
#include "withdrawal/notice.h"

namespace app {

class NoticeOutbox {
 public:
  static constexpr std::string_view kPendingKey = "qzt.outbox.notices";
  static constexpr std::string_view kLastKey = "qzt.outbox.last";

  explicit NoticeOutbox(platform::PrefStore& prefs) : prefs_(prefs) {}

  // A newly accepted withdrawal's notice: pending until the relay accepts it, and from now on
  // the one that a resend repeats.
  void keep(const Notice& notice);
  std::vector<Notice> pending() const;
  bool holds(const Notice& notice) const;
  // One more attempt the relay did not accept; the new count, or nothing when the notice is no
  // longer pending.
  std::optional<int> count_failure(const Notice& notice);
  // Takes a delivered notice out; false when it was not pending.
  bool remove(const Notice& notice);
  std::optional<Notice> last() const;

 private:
  void write_pending(const std::vector<Notice>& notices);

  platform::PrefStore& prefs_;
};

}  // namespace app
