#include "state/history.h"

#include <algorithm>
#include <charconv>

namespace state {

namespace {

struct KindName {
  HistoryKind kind;
  std::string_view name;
};
constexpr KindName kKinds[] = {
    {HistoryKind::Rental, "rental"},         {HistoryKind::TopUp, "top-up"},  {HistoryKind::Withdrawal, "withdrawal"},
    {HistoryKind::FailedPurchase, "failed"}, {HistoryKind::Mining, "mining"},
};

struct NoticeName {
  NoticeState state;
  std::string_view name;
};
constexpr NoticeName kNotices[] = {
    {NoticeState::None, "-"}, {NoticeState::Pending, "pending"}, {NoticeState::Delivered, "delivered"}};

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The time as encode_entry writes it, and only that: a stored line in any other form was not
// written here.
std::optional<platform::LocalDateTime> parse_time(std::string_view text) {
  const std::optional<platform::LocalDateTime> t = platform::parse_iso_local(text);
  if (!t || platform::iso_local_text(*t) != text) return std::nullopt;
  return t;
}

// Amounts and receipts are the app's own short texts; a tab or line break in one would split it.
std::string field(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace

std::string encode_entry(const HistoryEntry& entry) {
  std::string kind, notice;
  for (const KindName& k : kKinds)
    if (k.kind == entry.kind) kind = k.name;
  for (const NoticeName& n : kNotices)
    if (n.state == entry.notice) notice = n.name;
  return kind + "\t" + platform::iso_local_text(entry.when) + "\t" + field(entry.amount) + "\t" + field(entry.receipt) +
         "\t" + notice;
}

std::optional<HistoryEntry> decode_entry(std::string_view line) {
  const std::vector<std::string_view> parts = split(line, '\t');
  if (parts.size() != 5) return std::nullopt;
  HistoryEntry entry;
  bool kind = false, notice = false;
  for (const KindName& k : kKinds)
    if (k.name == parts[0]) entry.kind = k.kind, kind = true;
  for (const NoticeName& n : kNotices)
    if (n.name == parts[4]) entry.notice = n.state, notice = true;
  const std::optional<platform::LocalDateTime> when = parse_time(parts[1]);
  if (!kind || !notice || !when) return std::nullopt;
  entry.when = *when;
  entry.amount = parts[2];
  entry.receipt = parts[3];
  return entry;
}

History History::read(const platform::PrefStore& prefs) { return from_text(prefs.get_string(kHistoryKey)); }

History History::from_text(std::string_view stored) {
  History history;
  if (stored.empty()) return history;
  for (std::string_view line : split(stored, '\n'))
    if (!line.empty()) history.lines_.emplace_back(line);
  return history;
}

void History::write(platform::PrefStore& prefs) const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  prefs.set_string(kHistoryKey, text);
}

void History::add(const HistoryEntry& entry) { lines_.push_back(encode_entry(entry)); }

bool History::mark_delivered(std::string_view receipt) {
  for (std::string& line : lines_) {
    std::optional<HistoryEntry> entry = decode_entry(line);
    if (!entry || entry->kind != HistoryKind::Withdrawal || entry->receipt != receipt ||
        entry->notice != NoticeState::Pending)
      continue;
    entry->notice = NoticeState::Delivered;
    line = encode_entry(*entry);
    return true;
  }
  return false;
}

std::vector<HistoryEntry> History::entries() const {
  std::vector<HistoryEntry> out;
  for (const std::string& line : lines_)
    if (std::optional<HistoryEntry> entry = decode_entry(line)) out.push_back(std::move(*entry));
  return out;
}

void History::set_mining(std::string_view session, const platform::LocalDateTime& started, std::int64_t units) {
  const HistoryEntry entry{HistoryKind::Mining, started, std::to_string(units), std::string(session)};
  for (std::string& line : lines_) {
    const std::optional<HistoryEntry> old = decode_entry(line);
    if (old && old->kind == HistoryKind::Mining && old->receipt == session) {
      line = encode_entry(entry);
      return;
    }
  }
  add(entry);
}

std::string History::new_session_name() const {
  std::vector<std::string> taken;
  for (const HistoryEntry& entry : entries())
    if (entry.kind == HistoryKind::Mining) taken.push_back(entry.receipt);
  for (std::size_t n = taken.size() + 1;; ++n) {
    std::string name = "session-" + std::to_string(n);
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
  }
}

namespace {
// A whole number from an amount field; 0 for what is not one (an old or damaged line).
std::int64_t whole(std::string_view text) {
  std::int64_t out = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out >= 0 ? out : 0;
}
}  // namespace

HistoryTotals totals_of(const std::vector<HistoryEntry>& entries) {
  HistoryTotals t;
  for (const HistoryEntry& e : entries) {
    switch (e.kind) {
      case HistoryKind::Mining: t.mined += whole(e.amount); break;
      case HistoryKind::TopUp: t.topped_up += whole(e.amount) * kUnitsPerQzt; break;
      case HistoryKind::Withdrawal: t.withdrawn += whole(e.amount) * kUnitsPerQzt; break;
      case HistoryKind::Rental:
      case HistoryKind::FailedPurchase: break;
    }
  }
  return t;
}

void record_mining(platform::PrefStore& prefs, std::string_view session, const platform::LocalDateTime& started,
                   std::int64_t units) {
  History history = History::read(prefs);
  history.set_mining(session, started, units);
  history.write(prefs);
}

void record_in_history(platform::PrefStore& prefs, const HistoryEntry& entry) {
  History history = History::read(prefs);
  history.add(entry);
  history.write(prefs);
}

void mark_notice_delivered(platform::PrefStore& prefs, std::string_view receipt) {
  History history = History::read(prefs);
  if (history.mark_delivered(receipt)) history.write(prefs);
}

}  // namespace state
