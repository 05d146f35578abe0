// The sheet that asks before a withdrawal: it names the typed amount, the whole wallet and tag;
// Cancel and the back key change nothing; Withdraw withdraws once.

#include "withdrawal/withdrawal_confirm.h"

#include <gtest/gtest.h>

#include "withdrawal/withdrawal_screen_fixture.h"

namespace app {
namespace {

using testing::WithdrawalScreen;

struct ConfirmScreen {
  explicit ConfirmScreen(float balance) {
    f.prefs.set_float(state::kBalance, balance);
    f.prefs.set_string(state::kWallet, "0x5290aF3c41B7d2E09a1c5fE6b3D8427c9EE7");
    f.prefs.set_string(state::kTag, "7781");
    f.prefs.save();
    sheet = s.add(s.panel, "WithdrawSheet", platform::ObjectKind::Panel);
    sheet.hide();
    question = s.add(sheet, "WithdrawSheetQuestion", platform::ObjectKind::Label);
    ok = s.add(sheet, "WithdrawSheetOK", platform::ObjectKind::Button);
    cancel = s.add(sheet, "WithdrawSheetCancel", platform::ObjectKind::Button);
    const int index = f.runtime->add_component(WithdrawalConfirm::component_class(), s.panel.index());
    confirm = static_cast<WithdrawalConfirm*>(&f.runtime->component(static_cast<std::size_t>(index)));
    confirm->sheet = sheet;
    confirm->question = question;
    confirm->amount = s.amount;
    s.bind(ok, index, "Confirm");
    s.bind(cancel, index, "Cancel");
    f.step();
  }
  // What a person's tap on the panel's Withdraw does in a front end.
  void ask(std::string typed) {
    s.type(f, std::move(typed));
    f.runtime->call_operation(*confirm, "Ask");
    f.step();
  }
  float balance() { return f.prefs.get_float(state::kBalance); }

  platform::testing::RuntimeFixture f;
  WithdrawalScreen s{*f.runtime};
  platform::ObjectRef sheet, question, ok, cancel;
  WithdrawalConfirm* confirm = nullptr;
};

TEST(WithdrawalConfirm, TheSheetNamesTheTypedAmountAndTheWholeWalletAndTag) {
  ConfirmScreen c(20);
  c.ask("12");
  EXPECT_TRUE(c.sheet.shown());
  EXPECT_EQ(c.question.text(), "Withdraw 12 QZT to wallet 0x5290aF3c41B7d2E09a1c5fE6b3D8427c9EE7 (tag 7781)?");
  EXPECT_FALSE(c.s.receipt.shown()) << "asking withdraws nothing";
  EXPECT_EQ(c.balance(), 20.0f);
}

TEST(WithdrawalConfirm, CancelAndTheBackKeyLeaveBalanceAndStoreAsTheyWere) {
  for (const bool by_back : {false, true}) {
    SCOPED_TRACE(by_back ? "back key" : "Cancel");
    ConfirmScreen c(20);
    c.ask("12");
    const int saves = c.f.prefs.save_count();
    if (by_back) {
      c.f.runtime->set_held_keys({platform::kBackKeyCode});
      c.f.step();
      c.f.runtime->set_held_keys({});
      c.f.step();
    } else {
      c.s.tap(c.f, c.cancel);
    }
    EXPECT_FALSE(c.sheet.active_self());
    EXPECT_EQ(c.balance(), 20.0f);
    EXPECT_EQ(c.f.prefs.save_count(), saves);
    EXPECT_TRUE(c.f.http.sent().empty()) << "no notice";
    EXPECT_EQ(c.s.error.text(), "");
  }
}

TEST(WithdrawalConfirm, ThePanelClosingUnderTheSheetClosesItForGood) {
  ConfirmScreen c(20);
  c.ask("12");
  c.s.panel.hide();  // as the end of a top-up's countdown hides it
  c.f.step();
  c.s.panel.show();
  c.f.step();
  EXPECT_FALSE(c.sheet.shown()) << "the panel reopens without the old question";
  EXPECT_EQ(c.balance(), 20.0f);
}

TEST(WithdrawalConfirm, WithdrawDeductsOnceAndShowsTheReceipt) {
  ConfirmScreen c(30);
  c.ask("12");
  c.s.tap(c.f, c.ok);
  EXPECT_FALSE(c.sheet.active_self());
  EXPECT_EQ(c.balance(), 18.0f);
  EXPECT_TRUE(c.s.receipt.shown());
  EXPECT_EQ(c.s.error.text(), "Withdraw has been successfull, Fee Node: 1 QZT.");
  EXPECT_EQ(c.f.http.sent().size(), 1u);
  // A second tap on a sheet already closed (a double tap) withdraws nothing more.
  c.s.tap(c.f, c.ok);
  EXPECT_EQ(c.balance(), 18.0f);
  EXPECT_EQ(c.f.http.sent().size(), 1u);
}

TEST(WithdrawalConfirm, WhatTheWithdrawalRefusesIsRefusedAtOnceWithoutASheet) {
  const struct {
    const char* typed;
    float balance;
    const char* message;
  } cases[] = {
      {"9", 50, "Failed, Minimum withdrawal is 10 QZT."},
      {"10.5", 50, "Failed, Minimum withdrawal is 10 QZT."},
      {"", 50, "Failed, Minimum withdrawal is 10 QZT."},
      {"40", 39.5f, "Failed, insufficient QZT."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    ConfirmScreen c(k.balance);
    c.ask(k.typed);
    EXPECT_FALSE(c.sheet.active_self());
    EXPECT_EQ(c.s.error.text(), k.message);
    EXPECT_EQ(c.balance(), k.balance);
  }
}

}  // namespace
}  // namespace app
