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
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mining/five_decimals.h"
#include "mining/label_texts.h"
#include "platform/component.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "state/keys.h"
#include "state/resolved_keys.h"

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
  double current_score() const { return score_; }
  const std::array<platform::ObjectRef, state::kSlotCount>& cards() const { return cards_; }

 private:
  void EverySecond();

  state::ResolvedKeys keys_;  // resolved at the first use

  platform::Routine GetText();
  platform::Routine GetInfo();
  platform::Routine Rules();
  platform::Routine Privacy();
  platform::Routine Terms();
  // One document into one label; the five routines differ only in these two.
  platform::Routine Fetch(std::string_view path, platform::ObjectRef Mainscript::*label);

  // Wired by the screen; the class table (mainscript.cpp) holds the screen's names.
  platform::ObjectRef balance_label_;
  platform::ObjectRef withdrawal_balance_label_;
  platform::ObjectRef name_label_;
  std::array<platform::ObjectRef, 3> email_labels_;
  platform::ObjectRef wallet_label_;
  platform::ObjectRef wallet_and_tag_label_;
  std::array<platform::ObjectRef, state::kTiers.size()> count_labels_;  // by tier
  platform::ObjectRef total_count_label_;
  platform::ObjectRef date_label_;
  std::array<platform::ObjectRef, state::kTiers.size()> card_templates_;  // by tier
  platform::ObjectRef quit_panel_;  // the quit dialog: wired here, opened by Buttonscript
  // The fetched documents' labels.
  platform::ObjectRef supply_label_;
  platform::ObjectRef info_label_;
  platform::ObjectRef rules_label_;
  platform::ObjectRef privacy_label_;
  platform::ObjectRef terms_label_;

  // The balance rounded to five decimals, as last shown.
  double score_ = 0;
  FiveDecimals rounded_balance_;
  // The card of each slot, "zan1" first.
  std::array<platform::ObjectRef, state::kSlotCount> cards_;

  // Text caches of the refresh; they hold texts only, never a stored value.
  NumberText balance_text_;
  NumberText withdrawal_balance_text_;
  std::array<NumberText, state::kTiers.size()> count_texts_;
  NumberText total_text_;
  MinuteDateText date_text_;
  std::string wallet_and_tag_text_;
  std::optional<std::uint64_t> wallet_and_tag_revision_;  // the store's, when the text was built
  // What the profile's labels were last set to, against the store's revision then.
  platform::TextStamp name_stamp_, wallet_stamp_, wallet_and_tag_stamp_;
  std::array<platform::TextStamp, 3> email_stamps_;
};

}  // namespace app
