/*
 * Turns the stored history text into the panel's list. history_text parses the stored text and
 * joins, for each entry, a title, a line with date and receipt, and the notice line if there is
 * one. update feeds it from the preference store while the panel is shown and keeps the source
 * text it rendered, so an unchanged history costs a read and a comparison.
 */
#include "history/history_list.h"

#include "platform/runtime.h"
#include "platform/text/dates.h"
#include "state/history.h"

namespace app {

namespace {

constexpr std::string_view kDatePattern = "MMM d, yyyy H:mm";
constexpr std::string_view kNothingYet =
    "Nothing yet. Every miner rental, coin top-up and withdrawal you make is listed here, with its receipt number.";

std::string title_of(const state::HistoryEntry& e) {
  switch (e.kind) {
    case state::HistoryKind::Rental: return "Miner " + e.amount + " rented";
    case state::HistoryKind::TopUp: return "+" + e.amount + " QZT top-up";
    case state::HistoryKind::Withdrawal: return "-" + e.amount + " QZT withdrawal";
  }
  return {};
}

// The line break belongs to the returned text, so an entry without a notice gets no empty line.
std::string notice_of(const state::HistoryEntry& e) {
  switch (e.notice) {
    case state::NoticeState::Pending: return "\nNotice not yet at the relay: it is sent again until it arrives.";
    case state::NoticeState::Delivered: return "\nNotice reached the relay.";
    case state::NoticeState::None: break;
  }
  return {};
}

}  // namespace

std::string history_text(std::string_view stored, const platform::text::Culture& culture) {
  const std::vector<state::HistoryEntry> entries = state::History::from_text(stored).entries();
  if (entries.empty()) return std::string(kNothingYet);
  std::string out;
  // Entries come in the order they were recorded, so the walk runs backwards.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (!out.empty()) out += "\n\n";
    out += title_of(*it) + "\n" + platform::text::format_date(it->when, kDatePattern, culture) + " · " + it->receipt +
           notice_of(*it);
  }
  return out;
}

const platform::ComponentClass& HistoryList::component_class() {
  using platform::ObjectKind;
  static const platform::ComponentClass c = platform::ClassBuilder<HistoryList>("HistoryList")
                                                .field("History", &HistoryList::History, {ObjectKind::Panel})
                                                .field("list", &HistoryList::list, {ObjectKind::Label})
                                                .build();
  return c;
}

void HistoryList::update() {
  if (!History.shown()) return;
  std::string stored = rt().prefs().get_string(state::kHistoryKey);
  // An empty store equals the initial shown_, so without filled_ the "Nothing yet" text would
  // never replace the screen's own.
  if (filled_ && stored == shown_) return;
  list.set_text(history_text(stored, rt().culture()));
  shown_ = std::move(stored);
  filled_ = true;
}

}  // namespace app
