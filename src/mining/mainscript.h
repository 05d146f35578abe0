#pragma once
// Mainscript: the controller of the main screen.
//
// It shows the balance, the profile, the tier counts and the date, keeps a miner card on the
// screen for every occupied slot, adds the miners' earnings once a second and shows five
// documents fetched from the content server.
//
// Within a frame: start() runs once in the start-up step (the five fetches issue their requests,
// LoadGame, then the tick is asked for); update() runs in every per-frame step; EverySecond runs
// in the due-work step, first in the start-up frame and then every second; the fetches resume in
// the HTTP step of the frame that finds their request done.

#include <array>
#include <string>
#include <string_view>

#include "mining/label_texts.h"
#include "platform/component.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "state/keys.h"

namespace app {

class Mainscript : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  Mainscript();

  void start() override;
  // The per-frame refresh: rounds and stores the balance, fills the labels, drops the cards of
  // free slots.
  void update() override;
  // Shows the rounded balance and creates a card for every occupied slot.
  void LoadGame();

  // Read-only views of the private state, for tests and tools.
  double current_score() const { return score; }
  const std::array<platform::ObjectRef, state::kSlotCount>& cards() const { return card; }

  // The fields in their declared order; the screen wires the public ones.
 private:
  float kelbm1earn;
  float kelbm2earn;
  float kelbm5earn;
  float kelbm9earn;

 public:
  platform::ObjectRef balance1;
  platform::ObjectRef balance2;
  platform::ObjectRef supply;
  platform::ObjectRef fullname1;
  platform::ObjectRef googleid1;
  platform::ObjectRef googleid2;
  platform::ObjectRef googleid3;
  platform::ObjectRef wallet1;
  platform::ObjectRef wallet2;
  platform::ObjectRef kelbm1pcs;
  platform::ObjectRef kelbm2pcs;
  platform::ObjectRef kelbm5pcs;
  platform::ObjectRef kelbm9pcs;
  platform::ObjectRef totalpcs1;
  platform::ObjectRef date1;

 private:
  double score = 0;

 public:
  platform::ObjectRef kelbm1miner;
  platform::ObjectRef kelbm2miner;
  platform::ObjectRef kelbm5miner;
  platform::ObjectRef kelbm9miner;

 private:
  std::array<platform::ObjectRef, state::kSlotCount> card;

 public:
  platform::ObjectRef Quit;  // wired by the screen; nothing here uses it
  platform::ObjectRef rules;
  platform::ObjectRef privacy;
  platform::ObjectRef terms;
  platform::ObjectRef textItem;

 private:
  void EverySecond();

  platform::Routine GetText();
  platform::Routine GetInfo();
  platform::Routine Rules();
  platform::Routine Privacy();
  platform::Routine Terms();
  // One document into one label; the five routines differ only in these two.
  platform::Routine Fetch(std::string_view path, platform::ObjectRef Mainscript::*label);

  // The tier table's fields of this object, in tier order R1..R4.
  float earn_rate(std::size_t tier) const;
  const platform::ObjectRef& card_template(std::size_t tier) const;
  const platform::ObjectRef& count_label(std::size_t tier) const;

  // Text caches of the refresh; they hold texts only, never a stored value.
  NumberText balance1_text_;
  NumberText balance2_text_;
  std::array<NumberText, 4> count_texts_;
  NumberText total_text_;
  MinuteDateText date_text_;
  std::string wallet2_text_;
};

}  // namespace app
