#include "shop/purchasescript.h"

#include "state/history.h"
#include "state/receipt_number.h"

#include "platform/runtime.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "shop/miner_slots.h"

namespace app {

using platform::Access;
using platform::ObjectKind;
using platform::Product;

namespace {
constexpr float kCountdownSeconds = 3;
constexpr platform::Vec3 kCardPosition{-999, -999, 999};
constexpr std::string_view kReceiptDatePattern = "MMM d, yyyy H:mm";
}  // namespace

const platform::ComponentClass& Purchasescript::component_class() {
  using P = Purchasescript;
  static const platform::ComponentClass c =
      platform::ClassBuilder<P>("Purchasescript")
          .field("kelbm1miner", &P::kelbm1miner, {ObjectKind::Template})
          .field("kelbm2miner", &P::kelbm2miner, {ObjectKind::Template})
          .field("kelbm5miner", &P::kelbm5miner, {ObjectKind::Template})
          .field("kelbm9miner", &P::kelbm9miner, {ObjectKind::Template})
          .field("Login", &P::Login, {ObjectKind::Panel})
          .field("Rules", &P::Rules, {ObjectKind::Panel})
          .field("Home", &P::Home, {ObjectKind::Panel})
          .field("BuyCoin", &P::BuyCoin, {ObjectKind::Panel})
          .field("Withdrawal", &P::Withdrawal, {ObjectKind::Panel})
          .field("Profile", &P::Profile, {ObjectKind::Panel})
          .field("Payment", &P::Payment, {ObjectKind::Panel})
          .field("Success", &P::Success, {ObjectKind::Panel})
          .field("Quit", &P::Quit, {ObjectKind::Panel})
          .field("paymentD", &P::paymentD, {ObjectKind::Label})
          .field("paymentE", &P::paymentE, {ObjectKind::Label})
          .field("paymentF", &P::paymentF, {ObjectKind::Label})
          .operation("NewRandomNumberC", &P::NewRandomNumberC, Access::Private)
          .operation("NewRandomNumberD", &P::NewRandomNumberD, Access::Private)
          .operation("LoadCards", &P::LoadCards)
          .purchase_handler("OnPurchaseCompleteVantorR1", &P::OnPurchaseCompleteVantorR1)
          .purchase_handler("OnPurchaseCompleteVantorR2", &P::OnPurchaseCompleteVantorR2)
          .purchase_handler("OnPurchaseCompleteVantorR3", &P::OnPurchaseCompleteVantorR3)
          .purchase_handler("OnPurchaseCompleteVantorR4", &P::OnPurchaseCompleteVantorR4)
          .failure_handler("OnPurchaseFailure", &P::OnPurchaseFailure)
          .purchase_handler("OnPurchaseComplete1COIN", &P::OnPurchaseComplete1COIN)
          .purchase_handler("OnPurchaseComplete2COIN", &P::OnPurchaseComplete2COIN)
          .purchase_handler("OnPurchaseComplete3COIN", &P::OnPurchaseComplete3COIN)
          .purchase_handler("OnPurchaseComplete5COIN", &P::OnPurchaseComplete5COIN)
          .purchase_handler("OnPurchaseComplete10COIN", &P::OnPurchaseComplete10COIN)
          .purchase_handler("OnPurchaseComplete25COIN", &P::OnPurchaseComplete25COIN)
          .purchase_handler("OnPurchaseComplete50COIN", &P::OnPurchaseComplete50COIN)
          .build();
  return c;
}

// --- receipt pair ---------------------------------------------------------------------------------

void Purchasescript::NewRandomNumberC() { state::draw_receipt_half(rt().random(), myInt3, lastNumber3); }
void Purchasescript::NewRandomNumberD() { state::draw_receipt_half(rt().random(), myInt4, lastNumber4); }

std::string Purchasescript::receipt_date() const {
  return "Success at " + platform::text::format_date(rt().local_now(), kReceiptDatePattern, rt().culture());
}

std::string Purchasescript::receipt_message(std::string_view message) const {
  auto& prefs = rt().prefs();
  return std::string(message) + prefs.get_string(state::kEmail) + " with name " + prefs.get_string(state::kName);
}

std::string Purchasescript::receipt_number(std::string_view prefix) const {
  return std::string(prefix) + std::to_string(myInt3) + std::to_string(myInt4);
}

// --- start-up and card registry -------------------------------------------------------------------

void Purchasescript::start() {
  // Once per process: a second shop controller keeps its registry empty.
  if (firstload == 0) {
    LoadCards();
    firstload += 1;
  }
  NewRandomNumberC();
  NewRandomNumberD();
}

void Purchasescript::LoadCards() {
  auto& prefs = rt().prefs();
  for (const state::Tier& tier : state::kTiers) {
    for (std::size_t i = 0; i < state::kSlotKeys.size(); ++i) {
      // A find yields the first card of the tier, so all its slots refer to that one card.
      if (prefs.get_float(state::kSlotKeys[i]) == tier.slot_code()) posit[i] = rt().scene().find(tier.card_name);
    }
  }
}

// --- countdowns -----------------------------------------------------------------------------------
// The value is a field, not a local: countdowns of one kind share it, and only the one whose
// subtraction lands exactly on 0 acts; the other then finds a negative value and ends.

platform::Routine Purchasescript::BuyMinerE(float countdownValue) {
  NewRandomNumberC();
  NewRandomNumberD();
  Success.show();
  currCountdownValueb = countdownValue;
  while (currCountdownValueb > 0) {
    rt().log().write("Countdown: " + platform::text::float_text(currCountdownValueb, rt().culture()));
    co_await wait_seconds(1);
    currCountdownValueb = currCountdownValueb - 1.0f;
    if (currCountdownValueb == 0) Success.hide();
  }
}

platform::Routine Purchasescript::BuyCoinE(float countdownValue) {
  NewRandomNumberC();
  NewRandomNumberD();
  Success.show();
  currCountdownValuec = countdownValue;
  while (currCountdownValuec > 0) {
    rt().log().write("Countdown: " + platform::text::float_text(currCountdownValuec, rt().culture()));
    co_await wait_seconds(1);
    currCountdownValuec = currCountdownValuec - 1.0f;
    if (currCountdownValuec == 0) {
      // Back to the main panel, whatever was open.
      Success.hide();
      Login.hide();
      Rules.hide();
      Home.show();
      BuyCoin.hide();
      Withdrawal.hide();
      Profile.hide();
      Payment.hide();
      Quit.hide();
    }
  }
}

// --- rentals --------------------------------------------------------------------------------------

void Purchasescript::rent(const state::Tier& tier, std::string_view message, const platform::ObjectRef& card_template) {
  auto& prefs = rt().prefs();
  const std::optional<int> slot = first_free_slot(prefs);
  if (!slot) {
    // Paid and not granted: the one trace it leaves, so the purchase can be looked into.
    rt().log().write("All 16 miner slots are rented; the rental of " + std::string(tier.label) + " was not granted.");
    return;
  }
  const auto index = static_cast<std::size_t>(*slot);
  prefs.set_string(tier.flag_key, "ON");
  paymentD.set_text(receipt_date());
  paymentE.set_text(receipt_message(message));
  paymentF.set_text(receipt_number("GXM"));  // the pair drawn before this rental's countdown
  prefs.set_float(tier.count_key, prefs.get_float(tier.count_key) + 1.0f);
  start_routine(BuyMinerE(kCountdownSeconds), "BuyMinerE");
  posit[index] = rt().scene().instantiate(card_template, kCardPosition);
  prefs.set_float(state::kSlotKeys[index], tier.slot_code());
  state::record_in_history(prefs, {state::HistoryKind::Rental, rt().local_now(), std::string(tier.label), receipt_number("GXM")});
  prefs.save();
}

void Purchasescript::OnPurchaseCompleteVantorR1(const Product&) {
  rent(state::kTiers[0], "QZT Miner R1 has been rent by your account with Google ID: ", kelbm1miner);
}
void Purchasescript::OnPurchaseCompleteVantorR2(const Product&) {
  rent(state::kTiers[1], "QZT Miner R2 has been rent by your account with Google ID: ", kelbm2miner);
}
void Purchasescript::OnPurchaseCompleteVantorR3(const Product&) {
  rent(state::kTiers[2], "QZT Miner R3 has been rent by your account with Google ID: ", kelbm5miner);
}
void Purchasescript::OnPurchaseCompleteVantorR4(const Product&) {
  rent(state::kTiers[3], "QZT Miner R4 has been rent by your account with Google ID: ", kelbm9miner);
}

void Purchasescript::OnPurchaseFailure(const Product& product, platform::FailureReason reason) {
  rt().log().write("Purchase of product " + product.id + " failed due to " +
                   std::string(platform::failure_reason_name(reason)));
}

// --- top-ups --------------------------------------------------------------------------------------

void Purchasescript::top_up(float amount, std::string_view message) {
  auto& prefs = rt().prefs();
  prefs.set_float(state::kBalance, prefs.get_float(state::kBalance) + amount);
  start_routine(BuyCoinE(kCountdownSeconds), "BuyCoinE");
  paymentD.set_text(receipt_date());
  paymentE.set_text(receipt_message(message));
  paymentF.set_text(receipt_number("GXC"));  // the pair this top-up's countdown has just drawn
  state::record_in_history(prefs, {state::HistoryKind::TopUp, rt().local_now(),
                                   platform::text::float_text(amount, platform::text::Culture::invariant_en_us()),
                                   receipt_number("GXC")});
  prefs.save();
}

void Purchasescript::OnPurchaseComplete1COIN(const Product&) {
  top_up(1, "1 QZT has been sent to your account with Google ID: ");
}
void Purchasescript::OnPurchaseComplete2COIN(const Product&) {
  top_up(2, "2 QZT has been sent to your account with Google ID: ");
}
void Purchasescript::OnPurchaseComplete3COIN(const Product&) {
  top_up(3, "3 QZT has been sent to your account with Google ID: ");
}
void Purchasescript::OnPurchaseComplete5COIN(const Product&) {
  top_up(5, "5 QZT has been sent to your account with Google ID: ");
}
void Purchasescript::OnPurchaseComplete10COIN(const Product&) {
  top_up(10, "10 QZT has been sent to your account with Google ID: ");
}
void Purchasescript::OnPurchaseComplete25COIN(const Product&) {
  top_up(25, "25 QZT has been sent to your account with Google ID: ");
}
void Purchasescript::OnPurchaseComplete50COIN(const Product&) {
  top_up(50, "50 QZT has been sent to your account with Google ID: ");
}

}  // namespace app
