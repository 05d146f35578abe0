#include "state/history.h"

namespace state {

namespace {

struct KindName {
  HistoryKind kind;
  std::string_view name;
};
constexpr KindName kKinds[] = {
    {HistoryKind::Rental, "rental"}, {HistoryKind::TopUp, "top-up"}, {HistoryKind::Withdrawal, "withdrawal"}};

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
