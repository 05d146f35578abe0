/*
 * Tells the player how long mining still needs to reach the smallest withdrawal, and marks each
 * tick that really added something. update() notes the balance in balance_before_ and makes the
 * line again when the balance or the earning changed. Tick() measures the rounded balance against
 * that note, so it needs an update() that ran before the tick's earnings went in. A gain goes to
 * the history and onto the tick label, which a routine hides again.
 */
#include "mining/mining_progress.h"

#include <bit>
#include <cmath>

#include "mining/earning_units.h"
#include "platform/runtime.h"
#include "state/history.h"
#include "state/keys.h"

namespace app {

namespace {

constexpr std::int64_t kMinimumUnits = 10 * kUnitsPerQzt;  // the smallest withdrawal
// Shorter than the second between two ticks, so the plus goes out before the next one comes.
constexpr double kTickShownSeconds = 0.9;

// Holds for a >= 0 and b > 0: 61 seconds by 60 gives 120 / 60 = 2 minutes.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// Rounded up: "about 14 h" is never less time than it takes.
std::string duration_text(std::int64_t seconds) {
  // A balance a hair under 10 can round to the full 1,000,000 units and leave 0 seconds; the lower
  // bound turns that into "1 min".
  if (seconds < 3600) return std::to_string(std::max<std::int64_t>(1, ceil_div(seconds, 60))) + " min";
  if (seconds < 72 * 3600) return std::to_string(ceil_div(seconds, 3600)) + " h";
  return std::to_string(ceil_div(seconds, 86400)) + " days";
}

}  // namespace

std::string progress_text(float balance, std::int64_t earning_units, const platform::text::Culture& culture) {
  // Written as a negated comparison so that a NaN balance also ends here and never reaches
  // llround.
  if (earning_units <= 0 || !(balance < 10.0f)) return {};
  // 8.12 at 4 units a second: held is 812,000, 188,000 units are missing, that takes 47,000
  // seconds and shows as 14 h. A negative balance counts as 0.
  const auto held = static_cast<std::int64_t>(std::llround(static_cast<double>(balance) * kUnitsPerQzt));
  const std::int64_t seconds = ceil_div(kMinimumUnits - std::max<std::int64_t>(held, 0), earning_units);
  // The balance as a plain decimal: "0.00006", where its label shows the exponent form.
  return amount_text(std::max<std::int64_t>(held, 0), culture) + " QZT to the 10 QZT minimum — about " +
         duration_text(seconds) + " at " + units_text(earning_units, culture) + " QZT a second";
}

const platform::ComponentClass& MiningProgress::component_class() {
  using platform::ObjectKind;
  using M = MiningProgress;
  static const platform::ComponentClass c = platform::ClassBuilder<M>("MiningProgress")
                                                .field("progress", &M::progress, {ObjectKind::Label})
                                                .field("tick", &M::tick, {ObjectKind::Label})
                                                .operation("Tick", &M::Tick, platform::Access::Private)
                                                .build();
  return c;
}

void MiningProgress::start() {
  started_ = rt().local_now();
  rt().invoke_repeating(*this, "Tick", 0, 1);
}

int MiningProgress::earning_units_now() {
  platform::PrefStore& prefs = rt().prefs();
  int units = 0;
  for (const float slot : keys_.in(prefs).read_slots(prefs)) units += earning_units(slot);
  return units;
}

void MiningProgress::update() {
  platform::PrefStore& prefs = rt().prefs();
  balance_before_ = prefs.get_float(keys_.in(prefs).balance);
  const Shown now{std::bit_cast<std::uint32_t>(balance_before_), earning_units_now()};
  if (shown_ == now) return;  // the line is made again only when what it says changes
  shown_ = now;
  const std::string text = progress_text(balance_before_, now.units, rt().culture());
  progress.set_active(!text.empty());
  if (!text.empty()) progress.set_text(text);
}

void MiningProgress::Tick() {
  platform::PrefStore& prefs = rt().prefs();
  // With 8.12 noted and 0.00004 added, this gives 8.12004 and gained comes to 4 units.
  const float after = static_cast<float>(rounded_.of(prefs.get_float(keys_.in(prefs).balance)));
  // What the next refresh keeps: a tick whose addition rounds away added nothing.
  const std::int64_t gained = std::llround((static_cast<double>(after) - static_cast<double>(balance_before_)) *
                                           static_cast<double>(kUnitsPerQzt));
  if (gained <= 0) return;
  // Named at the first gain, so a session that mines nothing leaves no entry.
  if (session_.empty()) session_ = state::History::read(prefs).new_session_name();
  session_units_ += gained;
  // Passes the running total under the same name: three ticks of 3 units end as one entry of 9.
  state::record_mining(prefs, session_, started_, session_units_);
  tick.set_text("+" + units_text(earning_units_now(), rt().culture()));
  tick.show();
  // Counted before the routine starts: hide_tick_later() copies the number, and a copy taken
  // earlier would not match at the end, leaving the plus up.
  ++ticks_shown_;
  start_routine(hide_tick_later(), "HideTick");
}

platform::Routine MiningProgress::hide_tick_later() {
  const int shown = ticks_shown_;
  co_await wait_seconds(kTickShownSeconds);
  if (shown == ticks_shown_) tick.hide();  // a later tick keeps it up for its own moment
}

}  // namespace app
