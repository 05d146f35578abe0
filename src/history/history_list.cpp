/*
 * Turns the stored history text and the balance into the words shown on the history panel. The
 * text functions each decode the stored string afresh and keep nothing between calls, so the same
 * input and culture give the same output. Entries are walked from last to first: mining sessions
 * go to one text, everything else to another, and the totals are set against the balance. The
 * component's update ties them together, reading both values from the preferences and rebuilding
 * the labels when either has changed.
 */
#include "history/history_list.h"

#include <bit>
#include <charconv>
#include <cmath>

#include "platform/runtime.h"
#include "platform/text/dates.h"
#include "state/history.h"
#include "state/keys.h"

namespace app {

namespace {

constexpr std::string_view kDatePattern = "MMM d, yyyy H:mm";
constexpr std::string_view kNothingYet =
    "Nothing yet. Every miner rental, coin top-up and withdrawal you make is listed here, with its receipt number.";
// Its first line repeats the heading that mining_text writes above a filled list, so the two need
// to change together.
constexpr std::string_view kNoMiningYet = "Mining, app session by app session\n\nNo mining yet.";

// What a failed purchase's reason means, by the name the history keeps.
struct ReasonWords {
  std::string_view name;
  std::string_view words;
};
constexpr ReasonWords kReasons[] = {
    {"PurchasingUnavailable", "purchasing is unavailable"},
    {"ExistingPurchasePending", "another purchase is still pending"},
    {"ProductUnavailable", "this product is unavailable"},
    {"SignatureInvalid", "the purchase could not be verified"},
    {"UserCancelled", "cancelled"},
    {"PaymentDeclined", "payment declined"},
    {"DuplicateTransaction", "this purchase was already made"},
    {"Unknown", "the purchase failed"},
};

std::string reason_words(std::string_view name) {
  for (const ReasonWords& r : kReasons)
    if (r.name == name) return std::string(r.words);
  // A name outside the table is shown as it stands, so a reason is not lost for want of wording.
  return std::string(name);
}

// Hundred-thousandths of a QZT as the balance shows them: "8.12", "0.00004", "10".
std::string qzt_text(std::int64_t units, const platform::text::Culture& culture) {
  // The sign is taken off first because division drops it for small amounts: -4 / 100000 is 0, yet
  // the text must be "-0.00004".
  const bool negative = units < 0;
  const std::int64_t magnitude = negative ? -units : units;
  std::string out = (negative ? "-" : "") + std::to_string(magnitude / state::kUnitsPerQzt);
  std::string fraction = std::to_string(magnitude % state::kUnitsPerQzt);
  // Leading zeros carry the place value: 4 units leave "4", padded to "00004". The 5 is the digit
  // count of the largest remainder, so it must follow kUnitsPerQzt. Trailing zeros then go: 812000
  // units give "8" and "12000", shown as "8.12", and a whole amount loses its separator too.
  fraction.insert(0, 5 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) out += std::string(culture.decimal_separator()) + fraction;
  return out;
}

std::string title_of(const state::HistoryEntry& e) {
  switch (e.kind) {
    case state::HistoryKind::Rental: return "Miner " + e.amount + " rented";
    case state::HistoryKind::TopUp: return "+" + e.amount + " QZT top-up";
    case state::HistoryKind::Withdrawal: return "-" + e.amount + " QZT withdrawal";
    // For a failed purchase the receipt field holds the reason's name, not a receipt number.
    case state::HistoryKind::FailedPurchase: return e.amount + ": not bought, " + reason_words(e.receipt);
    case state::HistoryKind::Mining: break;
  }
  return {};
}

// The text brings its own line break, so an entry without a notice adds no empty line.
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
  std::string out;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // Skipped before the separator is added, otherwise mining entries would leave gaps between the
    // others.
    if (it->kind == state::HistoryKind::Mining) continue;  // listed session by session on their own
    if (!out.empty()) out += "\n\n";
    const std::string when = platform::text::format_date(it->when, kDatePattern, culture);
    if (it->kind == state::HistoryKind::FailedPurchase) out += title_of(*it) + "\n" + when;
    else out += title_of(*it) + "\n" + when + " · " + it->receipt + notice_of(*it);
  }
  // Also reached when the history holds mining entries alone.
  return out.empty() ? std::string(kNothingYet) : out;
}

std::string totals_text(std::string_view stored, float balance, const platform::text::Culture& culture) {
  const state::HistoryTotals t = state::totals_of(state::History::from_text(stored).entries());
  std::string out = "Mined " + qzt_text(t.mined, culture) + " QZT · topped up " + qzt_text(t.topped_up, culture) +
                    " QZT · withdrawn " + qzt_text(t.withdrawn, culture) +
                    " QZT\nTogether: " + qzt_text(t.balance(), culture) + " QZT";
  // A balance the history does not explain (mining or a store from before the history was
  // kept) is said, not hidden.
  const std::int64_t held = static_cast<std::int64_t>(std::llround(static_cast<double>(balance) * state::kUnitsPerQzt));
  // Both sides are whole units, so the float's inexactness does not matter here: 8.12 is slightly
  // off as a float but still rounds to 812000.
  if (held == t.balance()) out += ", your balance";
  else out += "; your balance is " + qzt_text(held, culture) + " QZT (the rest is from before this history)";
  return out;
}

std::string mining_text(std::string_view stored, const platform::text::Culture& culture) {
  const std::vector<state::HistoryEntry> entries = state::History::from_text(stored).entries();
  std::string out;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->kind != state::HistoryKind::Mining) continue;
    // A mining entry's amount is a count of units, unlike the amounts title_of prints as they are.
    // from_chars leaves the 0 in place when the text does not start with a number.
    std::int64_t units = 0;
    const std::string& a = it->amount;
    std::from_chars(a.data(), a.data() + a.size(), units);
    out += "\nFrom " + platform::text::format_date(it->when, kDatePattern, culture) + ": +" + qzt_text(units, culture) +
           " QZT";
  }
  if (out.empty()) return std::string(kNoMiningYet);
  return "Mining, app session by app session\n" + out;
}

const platform::ComponentClass& HistoryList::component_class() {
  using platform::ObjectKind;
  static const platform::ComponentClass c = platform::ClassBuilder<HistoryList>("HistoryList")
                                                .field("History", &HistoryList::History, {ObjectKind::Panel})
                                                .field("list", &HistoryList::list, {ObjectKind::Label})
                                                .field("totals", &HistoryList::totals, {ObjectKind::Label})
                                                .field("mining", &HistoryList::mining, {ObjectKind::Label})
                                                .build();
  return c;
}

void HistoryList::update() {
  if (!History.shown()) return;
  std::string stored = rt().prefs().get_string(state::kHistoryKey);
  const float balance = rt().prefs().get_float(state::kBalance);
  // The balance is compared by its bits, so even a NaN equals itself and does not cause a refill
  // on every update. filled_ forces the first fill, which an empty history needs for its
  // placeholder text.
  if (filled_ && stored == shown_ && std::bit_cast<std::uint32_t>(balance) == shown_balance_) return;
  list.set_text(history_text(stored, rt().culture()));
  // The totals and mining labels are optional; the list label is set regardless.
  if (!totals.empty()) totals.set_text(totals_text(stored, balance, rt().culture()));
  if (!mining.empty()) mining.set_text(mining_text(stored, rt().culture()));
  // Moved only now, since the texts above still read it.
  shown_ = std::move(stored);
  shown_balance_ = std::bit_cast<std::uint32_t>(balance);
  filled_ = true;
}

}  // namespace app
