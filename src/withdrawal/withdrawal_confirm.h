#pragma once
// Asks before a withdrawal goes ahead: a withdrawal deducts at once and cannot be undone, and
// the amount stays typed after one, so the panel's button opens a sheet that names the amount,
// the wallet and its tag ("Withdraw 12 QZT to wallet 0x52…E7 (tag 7)?") with Withdraw and
// Cancel. Withdraw hides the sheet and calls the withdrawal's own WithdrawalPayment, which is
// unchanged; Cancel, or the back key, hides it and changes nothing. An amount the withdrawal
// would refuse asks nothing: its refusal shows at once.
//
// The operations run when the sheet's buttons are tapped (the frame's input step); update()
// (per frame) closes the sheet at a press of the back key or when the panel under it closes.

#include <string>

#include "platform/component.h"

namespace app {

class WithdrawalConfirm : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  platform::ObjectRef sheet;     // a dialog panel
  platform::ObjectRef question;  // its text
  platform::ObjectRef amount;    // the withdrawal's amount entry

  void Ask();
  void Confirm();
  void Cancel();
  void update() override;

 private:
  void withdraw();
  std::string asked_;  // the amount's text the sheet asks about
};

// "Withdraw 12 QZT to wallet WALLET (tag TAG)?"
std::string withdrawal_question(std::int32_t amount, std::string_view wallet, std::string_view tag);

}  // namespace app
