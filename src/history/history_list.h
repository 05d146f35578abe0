#pragma once
// The history panel: every rental, top-up and withdrawal the player made, newest first, with its
// time, amount and receipt number, and for a withdrawal whether its notice reached the relay;
// every purchase that failed; above them the totals (mined, topped up, withdrawn and the balance
// they add up to), and beside them what mining added in each app session.
//
// Per frame (update): only while the panel is shown, and only when the stored history differs
// from what the list last showed, the list's text is written anew.

#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/text/culture.h"

namespace app {

class HistoryList : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  platform::ObjectRef History;  // the panel
  platform::ObjectRef list;     // a long text label
  platform::ObjectRef totals;   // optional: the totals
  platform::ObjectRef mining;   // optional: the mining sessions, a long text label

  void update() override;

 private:
  std::string shown_;                // the stored text the list shows; the list starts from the screen's text
  std::uint32_t shown_balance_ = 0;  // the bits of the balance the totals were made for
  bool filled_ = false;
};

// The list's text for the stored history text, newest entry first.
std::string history_text(std::string_view stored, const platform::text::Culture& culture);
// The totals for the stored history text, beside the balance the store holds.
std::string totals_text(std::string_view stored, float balance, const platform::text::Culture& culture);
// The mining sessions of the stored history text, newest first.
std::string mining_text(std::string_view stored, const platform::text::Culture& culture);

}  // namespace app
