#include "withdrawal/notice_outbox.h"

#include <algorithm>
#include <limits>

namespace app {

namespace {
// An unreadable text (only a hand-edited store makes one) counts as holding nothing.
std::vector<Notice> read(const platform::PrefStore& prefs, std::string_view key) {
  return decode_notices(prefs.get_string(key)).value_or(std::vector<Notice>{});
}
}  // namespace

void NoticeOutbox::keep(const Notice& notice) {
  std::vector<Notice> notices = pending();
  notices.push_back(notice);
  write_pending(notices);
  Notice last = notice;
  // Later failures are counted on the pending copy only, so the last notice stays at zero.
  last.failed_attempts = 0;
  prefs_.set_string(kLastKey, encode_notices({last}));
}

std::vector<Notice> NoticeOutbox::pending() const { return read(prefs_, kPendingKey); }

bool NoticeOutbox::holds(const Notice& notice) const {
  const std::vector<Notice> notices = pending();
  return std::any_of(notices.begin(), notices.end(), [&](const Notice& n) { return n.same_as(notice); });
}

std::optional<int> NoticeOutbox::count_failure(const Notice& notice) {
  std::vector<Notice> notices = pending();
  for (Notice& n : notices) {
    if (!n.same_as(notice)) continue;
    // Held at the largest count rather than wrapped to a negative one.
    if (n.failed_attempts < std::numeric_limits<int>::max()) ++n.failed_attempts;
    const int failures = n.failed_attempts;
    write_pending(notices);
    return failures;
  }
  return std::nullopt;
}

bool NoticeOutbox::remove(const Notice& notice) {
  std::vector<Notice> notices = pending();
  const auto it = std::find_if(notices.begin(), notices.end(), [&](const Notice& n) { return n.same_as(notice); });
  if (it == notices.end()) return false;
  // Erases the first match only; an identical second notice would stay pending.
  notices.erase(it);
  write_pending(notices);
  return true;
}

std::optional<Notice> NoticeOutbox::last() const {
  std::vector<Notice> notices = read(prefs_, kLastKey);
  if (notices.empty()) return std::nullopt;
  return std::move(notices.front());
}

void NoticeOutbox::write_pending(const std::vector<Notice>& notices) {
  prefs_.set_string(kPendingKey, encode_notices(notices));
}

}  // namespace app
