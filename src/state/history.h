#pragma once
// The player's history: every rental, top-up and withdrawal that went ahead, with its time,
// amount and receipt number, and for a withdrawal whether its notice has reached the relay.
//
// It lives in the preference store under a key with a dot, which no key of the app's state
// holds, as one text: one entry a line, its fields separated by tabs. The operation that grants
// or deducts adds its entry before its own save, so the entry is persisted with what it records.
// A line that cannot be read is kept as it is: a rewrite never drops anything recorded.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/prefs.h"

namespace state {

inline constexpr std::string_view kHistoryKey = "qzt.history.entries";

enum class HistoryKind { Rental, TopUp, Withdrawal };
enum class NoticeState { None, Pending, Delivered };  // None: not a withdrawal

struct HistoryEntry {
  HistoryKind kind = HistoryKind::Rental;
  platform::LocalDateTime when;
  std::string amount;   // a rental: the tier ("R2"); a top-up or withdrawal: whole QZT ("10")
  std::string receipt;  // "GXM...", "GXC...", "RFX..."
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

 private:
  std::vector<std::string> lines_;  // as stored, readable or not
};

// Read, change, write back; neither saves.
void record_in_history(platform::PrefStore& prefs, const HistoryEntry& entry);
void mark_notice_delivered(platform::PrefStore& prefs, std::string_view receipt);

}  // namespace state
