#pragma once
// The shop's controller: the purchase buttons call its handlers when a purchase of a miner
// rental or a coin top-up completes or fails.
//
// Within a frame: start() runs once in the start-up step (fills the card registry the first time
// in the process, draws the first receipt pair); the purchase handlers run in the input step,
// where the purchase service delivers the outcomes; the countdown routines resume in the
// due-work step, one second after each of their steps.
//
// Receipt pair: every countdown draws a new pair in its first step. A rental writes its receipt
// number before it starts its countdown, so it shows the pair drawn before it; a top-up starts
// its countdown first and shows the pair drawn for it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/component.h"
#include "state/keys.h"

namespace app {

class Purchasescript : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  // Card registry: one element per miner slot, "zan1" first. Only written, never read back.
  std::array<platform::ObjectRef, state::kSlotCount> posit;
  platform::ObjectRef kelbm1miner;
  platform::ObjectRef kelbm2miner;
  platform::ObjectRef kelbm5miner;
  platform::ObjectRef kelbm9miner;
  platform::ObjectRef Login;
  platform::ObjectRef Rules;
  platform::ObjectRef Home;
  platform::ObjectRef BuyCoin;
  platform::ObjectRef Withdrawal;
  platform::ObjectRef Profile;
  platform::ObjectRef Payment;
  platform::ObjectRef Success;
  platform::ObjectRef Quit;

 private:
  // Shared by every countdown of a kind: a second purchase within three seconds sets it back to 3.
  float currCountdownValueb = 0;
  float currCountdownValuec = 0;
  // Start-ups that filled the card registry, for the whole process; never reset by the app.
  static inline std::int32_t firstload = 0;
  std::int32_t myInt3 = 0;
  std::int32_t lastNumber3 = 0;
  std::int32_t myInt4 = 0;
  std::int32_t lastNumber4 = 0;

 public:
  platform::ObjectRef paymentD;
  platform::ObjectRef paymentE;
  platform::ObjectRef paymentF;
  // The navigation controller: nothing sets or reads it; kept so the fields stay complete.
  platform::Component* bs = nullptr;

 private:
  void NewRandomNumberC();
  void NewRandomNumberD();
  void start() override;

 public:
  void LoadCards();

 private:
  platform::Routine BuyMinerE(float countdownValue);

 public:
  void OnPurchaseCompleteVantorR1(const platform::Product& product);
  void OnPurchaseCompleteVantorR2(const platform::Product& product);
  void OnPurchaseCompleteVantorR3(const platform::Product& product);
  void OnPurchaseCompleteVantorR4(const platform::Product& product);
  void OnPurchaseFailure(const platform::Product& product, platform::FailureReason reason);

 private:
  platform::Routine BuyCoinE(float countdownValue);

 public:
  void OnPurchaseComplete1COIN(const platform::Product& product);
  void OnPurchaseComplete2COIN(const platform::Product& product);
  void OnPurchaseComplete3COIN(const platform::Product& product);
  void OnPurchaseComplete5COIN(const platform::Product& product);
  void OnPurchaseComplete10COIN(const platform::Product& product);
  void OnPurchaseComplete25COIN(const platform::Product& product);
  void OnPurchaseComplete50COIN(const platform::Product& product);

  // Read-only views of the private numbers, for tests and tools.
  float rental_countdown_value() const { return currCountdownValueb; }
  float top_up_countdown_value() const { return currCountdownValuec; }
  std::pair<std::int32_t, std::int32_t> receipt_pair() const { return {myInt3, myInt4}; }
  static std::int32_t first_load() { return firstload; }
  // Tests that run in one process begin each case as a fresh process would.
  static void reset_first_load_for_testing() { firstload = 0; }

 private:
  void rent(const state::Tier& tier, std::string_view message, const platform::ObjectRef& card_template);
  void top_up(float amount, std::string_view message);
  std::string receipt_date() const;
  std::string receipt_message(std::string_view message) const;
  std::string receipt_number(std::string_view prefix) const;
};

}  // namespace app
