#pragma once
// The player's history: every rental, top-up and withdrawal that went ahead, with its time,
// amount and receipt number, and for a withdrawal whether its notice has reached the relay;
// every purchase that failed, with its reason; and what mining added in each app session.
//
// It lives in the preference store under a key with a dot, which no key of the app's state
// holds, as one text: one entry a line, its fields separated by tabs. The operation that grants
// or deducts adds its entry before its own save, so the entry is persisted with what it records.
// A line that cannot be read is kept as it is: a rewrite never drops anything recorded.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/prefs.h"

namespace state {

inline constexpr std::string_view kHistoryKey = "qzt.history.entries";

enum class HistoryKind { Rental, TopUp, Withdrawal, FailedPurchase, Mining };
enum class NoticeState { None, Pending, Delivered };  // None: not a withdrawal

struct HistoryEntry {
  HistoryKind kind = HistoryKind::Rental;
  platform::LocalDateTime when;
  // A rental: the tier ("R2"); a top-up or withdrawal: whole QZT ("10"); a failed purchase: the
  // product ("rent_r2"); a mining session: what it added, in hundred-thousandths of a QZT ("40").
  std::string amount;
  // "GXM...", "GXC...", "RFX..."; a failed purchase: the reason's name ("PaymentDeclined"); a
  // mining session: the session's own name ("session-3"), which no other session bears.
  std::string receipt;
  NoticeState notice = NoticeState::None;
  friend bool operator==(const HistoryEntry& a, const HistoryEntry& b) {
    const auto time = [](const platform::LocalDateTime& t) {
      return std::array{t.year, t.month, t.day, t.hour, t.minute, t.second};
    };
    return a.kind == b.kind && time(a.when) == time(b.when) && a.amount == b.amount && a.receipt == b.receipt &&
           a.notice == b.notice;
  }
};

std::string encode_entry(const HistoryEntry& entry);
std::optional<HistoryEntry> decode_entry(std::string_view line);

class History {
 public:
  static History read(const platform::PrefStore& prefs);
  static History from_text(std::string_view stored);
  // Sets the key; saving is the caller's business.
  void write(platform::PrefStore& prefs) const;

  void add(const HistoryEntry& entry);
  // The withdrawal of `receipt` has reached the relay; false when no pending one bears it.
  bool mark_delivered(std::string_view receipt);
  // The readable entries, oldest first.
  std::vector<HistoryEntry> entries() const;
  // Sets what the mining session `session` has added so far, adding its entry at the first call.
  void set_mining(std::string_view session, const platform::LocalDateTime& started, std::int64_t units);
  // A name for a new mining session that no entry bears yet.
  std::string new_session_name() const;

 private:
  std::vector<std::string> lines_;  // as stored, readable or not
};

// Read, change, write back; none saves.
void record_in_history(platform::PrefStore& prefs, const HistoryEntry& entry);
void mark_notice_delivered(platform::PrefStore& prefs, std::string_view receipt);
void record_mining(platform::PrefStore& prefs, std::string_view session, const platform::LocalDateTime& started,
                   std::int64_t units);

// Where the QZT came from and went, in hundred-thousandths of a QZT (the balance's last digit).
struct HistoryTotals {
  std::int64_t mined = 0;
  std::int64_t topped_up = 0;
  std::int64_t withdrawn = 0;
  std::int64_t balance() const { return mined + topped_up - withdrawn; }
};
HistoryTotals totals_of(const std::vector<HistoryEntry>& entries);
inline constexpr std::int64_t kUnitsPerQzt = 100000;

}  // namespace state
