#include "withdrawal/withdrawal_confirm.h"

#include "platform/runtime.h"
#include "platform/text/numbers.h"
#include "state/keys.h"
#include "withdrawal/withdrawscript.h"

namespace app {

namespace {
constexpr std::int32_t kMinimumAmount = 10;
}  // namespace

std::string withdrawal_question(std::int32_t amount, std::string_view wallet, std::string_view tag) {
  return "Withdraw " + std::to_string(amount) + " QZT to wallet " + std::string(wallet) + " (tag " + std::string(tag) +
         ")?";
}

const platform::ComponentClass& WithdrawalConfirm::component_class() {
  using platform::ObjectKind;
  using W = WithdrawalConfirm;
  static const platform::ComponentClass c = platform::ClassBuilder<W>("WithdrawalConfirm")
                                                .field("sheet", &W::sheet, {ObjectKind::Panel})
                                                .field("question", &W::question, {ObjectKind::Label})
                                                .field("amount", &W::amount, {ObjectKind::Entry, ObjectKind::Label})
                                                .operation("Ask", &W::Ask)
                                                .operation("Confirm", &W::Confirm)
                                                .operation("Cancel", &W::Cancel)
                                                .build();
  return c;
}

void WithdrawalConfirm::Ask() {
  const platform::PrefStore& prefs = rt().prefs();
  const std::int32_t typed = platform::text::parse_int32(amount.text()).value_or(0);
  // What the withdrawal refuses it refuses at once, with its own words: nothing to confirm.
  if (typed < kMinimumAmount || prefs.get_float(state::kBalance) < static_cast<float>(typed)) {
    withdraw();
    return;
  }
  asked_ = amount.text();
  question.set_text(withdrawal_question(typed, prefs.get_string(state::kWallet), prefs.get_string(state::kTag)));
  sheet.show();
}

void WithdrawalConfirm::Confirm() {
  if (!sheet.active_self()) return;  // a second tap of a sheet already closed withdraws nothing
  sheet.hide();
  // The amount cannot change under a modal sheet; should it have, the sheet asks again.
  if (amount.text() != asked_) {
    Ask();
    return;
  }
  withdraw();
}

void WithdrawalConfirm::Cancel() { sheet.hide(); }

void WithdrawalConfirm::update() {
  if (!sheet.active_self()) return;
  // The back key cancels; so does the panel closing under the sheet (the end of a top-up's
  // countdown), or the sheet would be open again with an old question when the panel reopens.
  if (rt().input().key_down(platform::kBackKeyCode) || !sheet.shown()) sheet.hide();
}

void WithdrawalConfirm::withdraw() {
  platform::Component* withdrawal = rt().find_component(Withdrawscript::component_class().name);
  if (withdrawal != nullptr) withdrawal->component_class().operation("WithdrawalPayment")->call(*withdrawal);
}

}  // namespace app
