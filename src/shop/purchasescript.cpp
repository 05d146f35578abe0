/*
 * Turns a completed purchase into a rented miner slot or a larger balance, with a receipt on the
 * screen and an entry in the history. Two constant tables tie handler names to grants; the class
 * table registers a handler for each row, and these all end in rent() or top_up(). Both write the
 * grant to the preferences, start a countdown routine that later closes the receipt, and save as
 * their last step. The receipt pair is shared between start-up, countdowns and grants, so the
 * order of drawing and reading it decides which number a receipt shows.
 */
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
// Has to be a whole number: steps of one take 3 to 2, 1 and exactly 0, where the closing action
// runs. From 2.5 the value would pass from 0.5 to -0.5 and the receipt would stay open.
constexpr float kCountdownSeconds = 3;
constexpr platform::Vec3 kCardPosition{-999, -999, 999};
constexpr std::string_view kReceiptDatePattern = "MMM d, yyyy H:mm";

// What each purchase handler grants: a rental of a tier, or coins.
struct Rental {
  std::string_view handler;
  // Indexes both state::kTiers and card_templates_, which must keep the same order.
  std::size_t tier;
  std::string_view message;
};
constexpr std::array<Rental, 4> kRentals{{
    {state::kTiers[0].rental_handler, 0, "QZT Miner R1 has been rent by your account with Google ID: "},
    {state::kTiers[1].rental_handler, 1, "QZT Miner R2 has been rent by your account with Google ID: "},
    {state::kTiers[2].rental_handler, 2, "QZT Miner R3 has been rent by your account with Google ID: "},
    {state::kTiers[3].rental_handler, 3, "QZT Miner R4 has been rent by your account with Google ID: "},
}};
struct TopUp {
  std::string_view handler;
  // The message spells out the same amount as text, so the two have to be changed together.
  float amount;
  std::string_view message;
};
constexpr std::array<TopUp, 7> kTopUps{{
    {"OnPurchaseComplete1COIN", 1, "1 QZT has been sent to your account with Google ID: "},
    {"OnPurchaseComplete2COIN", 2, "2 QZT has been sent to your account with Google ID: "},
    {"OnPurchaseComplete3COIN", 3, "3 QZT has been sent to your account with Google ID: "},
    {"OnPurchaseComplete5COIN", 5, "5 QZT has been sent to your account with Google ID: "},
    {"OnPurchaseComplete10COIN", 10, "10 QZT has been sent to your account with Google ID: "},
    {"OnPurchaseComplete25COIN", 25, "25 QZT has been sent to your account with Google ID: "},
    {"OnPurchaseComplete50COIN", 50, "50 QZT has been sent to your account with Google ID: "},
}};

}  // namespace

// There is one class object per process, and registry_filled_elsewhere() relies on that: it
// compares addresses to recognise another controller of this class.
const platform::ComponentClass& Purchasescript::component_class() {
  using P = Purchasescript;
  static const platform::ComponentClass c = [] {
    platform::ClassBuilder<P> b("Purchasescript");
    for (std::size_t tier = 0; tier < state::kTiers.size(); ++tier)
      b.field(std::string(state::kTiers[tier].card_template), &P::card_templates_, tier, {ObjectKind::Template});
    b.field("Login", &P::login_panel_, {ObjectKind::Panel})
        .field("Rules", &P::rules_panel_, {ObjectKind::Panel})
        .field("Home", &P::home_panel_, {ObjectKind::Panel})
        .field("BuyCoin", &P::top_up_panel_, {ObjectKind::Panel})
        .field("Withdrawal", &P::withdrawal_panel_, {ObjectKind::Panel})
        .field("Profile", &P::profile_panel_, {ObjectKind::Panel})
        .field("Payment", &P::payment_panel_, {ObjectKind::Panel})
        .field("Success", &P::success_panel_, {ObjectKind::Panel})
        .field("Quit", &P::quit_panel_, {ObjectKind::Panel})
        .field("paymentD", &P::receipt_date_label_, {ObjectKind::Label})
        .field("paymentE", &P::receipt_message_label_, {ObjectKind::Label})
        .field("paymentF", &P::receipt_number_label_, {ObjectKind::Label})
        .operation(
            "NewRandomNumberC", [](P& shop) { shop.receipt_.draw_first(shop.rt().random()); }, Access::Private)
        .operation(
            "NewRandomNumberD", [](P& shop) { shop.receipt_.draw_second(shop.rt().random()); }, Access::Private)
        .operation("LoadCards", &P::LoadCards)
        .failure_handler("OnPurchaseFailure", &P::OnPurchaseFailure);
    // The lambda keeps a reference to the table row, which is sound because kRentals has static
    // storage. The product is ignored: the handler a button is bound to decides the grant, not the
    // product's id.
    for (const Rental& rental : kRentals)
      b.purchase_handler(std::string(rental.handler),
                         [&rental](P& shop, const Product&) { shop.rent(rental.tier, rental.message); });
    for (const TopUp& top_up : kTopUps)
      b.purchase_handler(std::string(top_up.handler),
                         [&top_up](P& shop, const Product&) { shop.top_up(top_up.amount, top_up.message); });
    return b.build();
  }();
  return c;
}

// --- the receipt ---------------------------------------------------------------------------------

std::string Purchasescript::receipt_date() const {
  return "Success at " + platform::text::format_date(rt().local_now(), kReceiptDatePattern, rt().culture());
}

std::string Purchasescript::receipt_message(std::string_view message) const {
  auto& prefs = rt().prefs();
  return std::string(message) + prefs.get_string(state::kEmail) + " with name " + prefs.get_string(state::kName);
}

// --- start-up and card registry -------------------------------------------------------------------

void Purchasescript::start() {
  // Once in the app's life: a second shop controller keeps its registry empty.
  if (!registry_filled_elsewhere()) {
    LoadCards();
    // Set even if no slot was occupied: it records that the fill was done, not that it found a
    // card.
    filled_card_registry_ = true;
  }
  // Drawn by every controller, whether or not it filled the registry, because a rental reads the
  // pair before its own countdown draws one.
  receipt_.draw_first(rt().random());
  receipt_.draw_second(rt().random());
}

bool Purchasescript::registry_filled_elsewhere() const {
  for (std::size_t i = 0; i < rt().component_count(); ++i) {
    const platform::Component& other = rt().component(i);
    // The class check must come before the cast, which is valid only for a Purchasescript.
    if (&other != this && &other.component_class() == &component_class() &&
        static_cast<const Purchasescript&>(other).filled_card_registry_)
      return true;
  }
  return false;
}

void Purchasescript::LoadCards() {
  auto& prefs = rt().prefs();
  for (const state::Tier& tier : state::kTiers) {
    // The exact float comparison works because rent() stores slot_code() itself. A slot matching
    // no tier leaves its registry element as it was, so a repeated call does not clear old
    // references.
    for (std::size_t i = 0; i < state::kSlotKeys.size(); ++i) {
      // A find yields the first card of the tier, so all its slots refer to that one card.
      if (prefs.get_float(state::kSlotKeys[i]) == tier.slot_code())
        card_registry_[i] = rt().scene().find(tier.card_name);
    }
  }
}

// --- countdowns -----------------------------------------------------------------------------------
// The value is a field, not a local: countdowns of one kind share it, and only the one whose
// subtraction lands exactly on 0 acts; the other then finds a negative value and ends.

platform::Routine Purchasescript::countdown(float& value, float seconds, void (Purchasescript::*at_zero)()) {
  receipt_.draw_first(rt().random());
  receipt_.draw_second(rt().random());
  success_panel_.show();
  // Restarts any countdown of the same kind still running. Say A starts at 0 s and B at 1.5 s: A
  // makes it 2 at 1 s, B sets 3, then A makes it 2, B 1, and A 0 at 3 s. A closes the receipt, and
  // B finds -1 at 3.5 s and ends.
  value = seconds;
  while (value > 0) {
    rt().log().write("Countdown: " + platform::text::float_text(value, rt().culture()));
    co_await wait_seconds(1);
    // Read again after the wait, since another countdown may have changed the field meanwhile; a
    // copy taken before it would undo that change.
    value = value - 1.0f;
    if (value == 0) (this->*at_zero)();
  }
}

void Purchasescript::hide_receipt() { success_panel_.hide(); }

// A panel added to this class needs a line here too, or it stays open over the home panel after a
// top-up.
void Purchasescript::back_to_main_panel() {
  success_panel_.hide();
  login_panel_.hide();
  rules_panel_.hide();
  home_panel_.show();
  top_up_panel_.hide();
  withdrawal_panel_.hide();
  profile_panel_.hide();
  payment_panel_.hide();
  quit_panel_.hide();
}

// --- rentals --------------------------------------------------------------------------------------

void Purchasescript::rent(std::size_t tier_index, std::string_view message) {
  const state::Tier& tier = state::kTiers.at(tier_index);
  auto& prefs = rt().prefs();
  const std::optional<int> slot = first_free_slot(prefs);
  if (!slot) {
    // Paid and not granted: the one trace it leaves, so the purchase can be looked into.
    rt().log().write("All 16 miner slots are rented; the rental of " + std::string(tier.label) + " was not granted.");
    // Nothing has been written yet at this point, so the flag, count, slots and receipt stay as
    // they were.
    return;
  }
  // Counts from 0: with "zan1" and "zan2" occupied and "zan3" free, this is 2.
  const auto index = static_cast<std::size_t>(*slot);
  prefs.set_string(tier.flag_key, "ON");
  receipt_date_label_.set_text(receipt_date());
  receipt_message_label_.set_text(receipt_message(message));
  // The pair drawn before this rental's countdown; the countdown draws the next one at once, so
  // the history keeps the number the receipt shows, not the pair as it is when the entry is made.
  const std::string receipt = receipt_.number("GXM");
  receipt_number_label_.set_text(receipt);
  prefs.set_float(tier.count_key, prefs.get_float(tier.count_key) + 1.0f);
  start_routine(countdown(rental_countdown_, kCountdownSeconds, &Purchasescript::hide_receipt), "BuyMinerE");
  // Each rental gets a card object of its own here, unlike LoadCards(), where slots of one tier
  // share the card it finds.
  card_registry_[index] = rt().scene().instantiate(card_templates_[tier_index], kCardPosition);
  // This is what occupies the slot: the next first_free_slot() passes over it.
  prefs.set_float(state::kSlotKeys[index], tier.slot_code());
  state::record_in_history(prefs, {state::HistoryKind::Rental, rt().local_now(), std::string(tier.label), receipt});
  // Comes last so that one save holds the flag, count, slot and history entry together.
  prefs.save();
}

void Purchasescript::OnPurchaseFailure(const Product& product, platform::FailureReason reason) {
  // The log names the product by id, the history by title if it has one: "coins_5" here, "5 QZT"
  // there.
  rt().log().write("Purchase of product " + product.id + " failed due to " +
                   std::string(platform::failure_reason_name(reason)));
  // Kept with the next save that any operation makes: a failure grants nothing, so it saves
  // nothing of its own.
  state::record_in_history(rt().prefs(), {state::HistoryKind::FailedPurchase, rt().local_now(),
                                          product.title.empty() ? product.id : product.title,
                                          std::string(platform::failure_reason_name(reason))});
}

// --- top-ups --------------------------------------------------------------------------------------

void Purchasescript::top_up(float amount, std::string_view message) {
  auto& prefs = rt().prefs();
  prefs.set_float(state::kBalance, prefs.get_float(state::kBalance) + amount);
  // Runs up to its first wait before returning, so it must stay ahead of the receipt number below,
  // which would otherwise show the previous pair.
  start_routine(countdown(top_up_countdown_, kCountdownSeconds, &Purchasescript::back_to_main_panel), "BuyCoinE");
  receipt_date_label_.set_text(receipt_date());
  receipt_message_label_.set_text(receipt_message(message));
  receipt_number_label_.set_text(receipt_.number("GXC"));  // the pair this top-up's countdown has just drawn
  // The amount is written in a fixed culture, so the stored entry does not vary with the app's
  // language. No draw happens since the label was set, so both carry the same number.
  state::record_in_history(
      prefs, {state::HistoryKind::TopUp, rt().local_now(),
              platform::text::float_text(amount, platform::text::Culture::invariant_en_us()), receipt_.number("GXC")});
  prefs.save();
}

}  // namespace app
