#pragma once
// The shop's controller: the purchase buttons call its handlers when a purchase of a miner
// rental or a coin top-up completes or fails.
//
// Within a frame: start() runs once in the start-up step (fills the card registry if no other
// shop controller of this app has, draws the first receipt pair); the purchase handlers run in
// the input step, where the purchase service delivers the outcomes; the countdown routines
// resume in the due-work step, one second after each of their steps.
//
// Receipt pair: every countdown draws a new pair in its first step. A rental writes its receipt
// number before it starts its countdown, so it shows the pair drawn before it; a top-up starts
// its countdown first and shows the pair drawn for it.
//
// The screen's names for the fields, operations and handlers are in the class table
// (purchasescript.cpp); the members are named for what they hold.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/component.h"
#include "state/keys.h"
#include "state/receipt_number.h"

namespace app {

class Purchasescript : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  // Finds each occupied slot's card, by its tier's card name, into the card registry.
  void LoadCards();
  void OnPurchaseFailure(const platform::Product& product, platform::FailureReason reason);

  // Read-only views of the private state, for tests and tools.
  // Card registry: one element per miner slot, "zan1" first. Only written, never read back.
  const std::array<platform::ObjectRef, state::kSlotCount>& card_registry() const { return card_registry_; }
  // True for the one shop controller of the app that filled the registry at its start.
  bool filled_card_registry() const { return filled_card_registry_; }
  float rental_countdown_value() const { return rental_countdown_; }
  float top_up_countdown_value() const { return top_up_countdown_; }
  std::pair<std::int32_t, std::int32_t> receipt_pair() const { return receipt_.halves(); }

 private:
  void start() override;

  // Another shop controller of this app filled the card registry at its start.
  bool registry_filled_elsewhere() const;

  // Draws a new receipt pair, shows the receipt and counts `value` down from `seconds`, a
  // second a step, with a log line at each; `at_zero` runs when it lands on 0.
  platform::Routine countdown(float& value, float seconds, void (Purchasescript::*at_zero)());
  // What a countdown does at zero: a rental's hides the receipt, a top-up's goes back to the
  // main panel whatever was open.
  void hide_receipt();
  void back_to_main_panel();
  void rent(std::size_t tier, std::string_view message);
  void top_up(float amount, std::string_view message);
  std::string receipt_date() const;
  std::string receipt_message(std::string_view message) const;

  // Wired by the screen.
  std::array<platform::ObjectRef, state::kTiers.size()> card_templates_;  // by tier
  platform::ObjectRef login_panel_;
  platform::ObjectRef rules_panel_;
  platform::ObjectRef home_panel_;
  platform::ObjectRef top_up_panel_;
  platform::ObjectRef withdrawal_panel_;
  platform::ObjectRef profile_panel_;
  platform::ObjectRef payment_panel_;
  platform::ObjectRef success_panel_;
  platform::ObjectRef quit_panel_;
  platform::ObjectRef receipt_date_label_;
  platform::ObjectRef receipt_message_label_;
  platform::ObjectRef receipt_number_label_;

  std::array<platform::ObjectRef, state::kSlotCount> card_registry_;
  bool filled_card_registry_ = false;
  // Shared by every countdown of a kind: a second purchase within three seconds sets it back to 3.
  float rental_countdown_ = 0;
  float top_up_countdown_ = 0;
  state::ReceiptPair receipt_;
};

}  // namespace app
