#pragma once
// How the balance grows, where a player sees it: while miners are rented and the balance is
// under the 10 QZT a withdrawal needs, a line says how far and how long ("8.12 QZT to the 10 QZT
// minimum — about 14 h at 0.00004 QZT a second"); each mining tick that adds to the balance
// shows a small "+0.00004" by it for a moment; and what mining added in this app session is kept
// in the history, beside the balance it explains (with the next save, as the balance is).
//
// start() asks for "Tick" every second from now on: the main screen's mining tick, asked for by
// a component earlier in screen order, falls due in the same frames and runs first. update()
// (per frame, after the main screen's refresh) sets the line and notes the balance; "Tick" then
// compares the balance with it, so what a tick added is what the next refresh keeps of it.

#include <cstdint>
#include <optional>
#include <string>

#include "mining/five_decimals.h"
#include "platform/clock.h"
#include "platform/component.h"
#include "state/resolved_keys.h"

namespace app {

class MiningProgress : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  platform::ObjectRef progress;  // the way to the minimum; hidden with no miners or enough QZT
  platform::ObjectRef tick;      // "+0.00004", shown for a moment after a tick that adds

  void start() override;
  void update() override;

  // Ticks that added to the balance and showed their "+", since the start.
  int ticks_shown() const { return ticks_shown_; }

 private:
  void Tick();
  platform::Routine hide_tick_later();
  int earning_units_now();

  state::ResolvedKeys keys_;
  FiveDecimals rounded_;
  float balance_before_ = 0;  // as the last update saw it, after the refresh
  struct Shown {
    std::uint32_t balance_bits = 0;
    int units = 0;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  std::optional<Shown> shown_;  // what the line says, nothing before the first frame
  std::string session_;         // the name of this app session's mining entry in the history
  platform::LocalDateTime started_;
  std::int64_t session_units_ = 0;
  int ticks_shown_ = 0;
};

// The progress line for a balance and an earning a second (both in hundred-thousandths of a
// QZT): empty when nothing earns or the balance has reached the minimum.
std::string progress_text(float balance, std::int64_t earning_units, const platform::text::Culture& culture);

}  // namespace app
