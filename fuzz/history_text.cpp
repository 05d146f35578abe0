// Fuzz target: the history's stored text, as the preference store may hold it after any damage.
//
// The bytes are the stored text. Written back, it keeps every line it had, readable or not, in
// order; every line that reads encodes to a line that reads the same; marking a pending
// withdrawal delivered changes that entry alone. And the bytes, cut into an entry's fields, make
// an entry whose line gives it back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "platform/prefs.h"
#include "state/history.h"

namespace {

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Tabs and line breaks cannot stand in a field: the line would split there.
std::string one_field(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  platform::MemoryPrefStore prefs;
  const state::History history = state::History::from_text(input);
  history.write(prefs);
  const std::string written = prefs.get_string(state::kHistoryKey);
  FUZZ_CHECK(lines_of(written) == lines_of(input), "a rewrite changed the lines of %zu bytes", input.size());

  for (const std::string& line : lines_of(input)) {
    const auto entry = state::decode_entry(line);
    if (!entry) continue;
    const auto again = state::decode_entry(state::encode_entry(*entry));
    FUZZ_CHECK(again && *again == *entry, "an entry reads otherwise once written: %s", line.c_str());
  }

  const std::vector<state::HistoryEntry> before = history.entries();
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].kind != state::HistoryKind::Withdrawal || before[i].notice != state::NoticeState::Pending) continue;
    state::History marked = state::History::from_text(written);
    FUZZ_CHECK(marked.mark_delivered(before[i].receipt), "a pending withdrawal cannot be marked delivered");
    const std::vector<state::HistoryEntry> after = marked.entries();
    FUZZ_CHECK(after.size() == before.size(), "marking changed the count of entries");
    std::size_t changed = 0;
    for (std::size_t j = 0; j < after.size(); ++j) {
      if (after[j] == before[j]) continue;
      ++changed;
      FUZZ_CHECK(after[j].receipt == before[i].receipt && after[j].notice == state::NoticeState::Delivered,
                 "marking changed another entry");
    }
    FUZZ_CHECK(changed == 1, "marking changed %zu entries", changed);
    break;  // the first pending one is enough
  }

  // The bytes in thirds: the amount, the receipt, and what picks the kind and the time.
  state::HistoryEntry made;
  const std::size_t third = input.size() / 3;
  made.amount = one_field(input.substr(0, third));
  made.receipt = one_field(input.substr(third, third));
  const std::string_view rest = input.substr(2 * third);
  const auto byte = [&](std::size_t i) { return i < rest.size() ? static_cast<unsigned char>(rest[i]) : 0U; };
  made.kind = static_cast<state::HistoryKind>(byte(0) % 3);
  made.notice = made.kind == state::HistoryKind::Withdrawal
                    ? (byte(1) % 2 == 0 ? state::NoticeState::Pending : state::NoticeState::Delivered)
                    : state::NoticeState::None;
  // A real date of any month (days up to the 28th), at any time of day.
  made.when = {static_cast<int>(2000 + byte(2)), static_cast<int>(byte(3) % 12 + 1), static_cast<int>(byte(4) % 28 + 1),
               static_cast<int>(byte(5) % 24),   static_cast<int>(byte(6) % 60),     static_cast<int>(byte(7) % 60)};
  const auto back = state::decode_entry(state::encode_entry(made));
  FUZZ_CHECK(back && *back == made, "a made entry does not come back: %s", state::encode_entry(made).c_str());
  return 0;
}
