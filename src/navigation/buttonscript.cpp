#include "navigation/buttonscript.h"

#include <vector>

#include "platform/input.h"
#include "platform/runtime.h"
#include "state/keys.h"

namespace app {

using platform::Access;
using platform::ObjectKind;

namespace {

const std::vector<ObjectKind> kPanel{ObjectKind::Panel};
// The profile form's labels are what the user types into, so entries are welcome too.
const std::vector<ObjectKind> kTextLabel{ObjectKind::Label, ObjectKind::Entry};
const std::vector<ObjectKind> kScreenObject{ObjectKind::Panel, ObjectKind::Label, ObjectKind::Entry,
                                            ObjectKind::Button};

}  // namespace

const platform::ComponentClass& Buttonscript::component_class() {
  using B = Buttonscript;
  static const platform::ComponentClass c = platform::ClassBuilder<B>("Buttonscript")
                                                .field("Login", &B::Login, kPanel)
                                                .field("Rules", &B::Rules, kPanel)
                                                .field("Home", &B::Home, kPanel)
                                                .field("BuyCoin", &B::BuyCoin, kPanel)
                                                .field("Withdrawal", &B::Withdrawal, kPanel)
                                                .field("Profile", &B::Profile, kPanel)
                                                .field("Payment", &B::Payment, kPanel)
                                                .field("Quit", &B::Quit, kPanel)
                                                .field("fullnameid", &B::fullnameid, kTextLabel)
                                                .field("googleid", &B::googleid, kTextLabel)
                                                .field("walletid", &B::walletid, kTextLabel)
                                                .field("tagid", &B::tagid, kTextLabel)
                                                .field("tabrules", &B::tabrules, kScreenObject)
                                                .field("tabprivacy", &B::tabprivacy, kScreenObject)
                                                .field("tabterms", &B::tabterms, kScreenObject)
                                                .field("AcceptButton", &B::AcceptButton, kScreenObject)
                                                .field("BlockCheck", &B::BlockCheck, kScreenObject)
                                                .field("IsFirstWelcome", &B::IsFirstWelcome, kPanel)
                                                .field("a1", &B::a1, kScreenObject)
                                                .field("a2", &B::a2, kScreenObject)
                                                .field("a3", &B::a3, kScreenObject)
                                                .field("b1", &B::b1, kScreenObject)
                                                .field("b2", &B::b2, kScreenObject)
                                                .field("b3", &B::b3, kScreenObject)
                                                .field("c1", &B::c1, kScreenObject)
                                                .field("c2", &B::c2, kScreenObject)
                                                .field("c3", &B::c3, kScreenObject)
                                                .field("d1", &B::d1, kScreenObject)
                                                .field("d2", &B::d2, kScreenObject)
                                                .operation("HomeButton", &B::HomeButton)
                                                .operation("BuyCoinButton", &B::BuyCoinButton)
                                                .operation("WithdrawalButton", &B::WithdrawalButton)
                                                .operation("LoginButton", &B::LoginButton)
                                                .operation("RulesButton", &B::RulesButton)
                                                .operation("ProfileButton", &B::ProfileButton)
                                                .operation("QuitButton", &B::QuitButton)
                                                .operation("QuitButtonOK", &B::QuitButtonOK)
                                                .operation("QuitButtonCANCEL", &B::QuitButtonCANCEL)
                                                .operation("Skip", &B::Skip)
                                                .operation("Next1", &B::Next1)
                                                .operation("Next2", &B::Next2)
                                                .operation("Next3", &B::Next3)
                                                .operation("Next4", &B::Next4)
                                                .operation("TabrulesButton", &B::TabrulesButton)
                                                .operation("TabprivacyButton", &B::TabprivacyButton)
                                                .operation("TabtermsButton", &B::TabtermsButton)
                                                .operation("AcceptCheck", &B::AcceptCheck)
                                                .operation("AcceptCheckOK", &B::AcceptCheckOK)
                                                .operation("ProfileButtonOK", &B::ProfileButtonOK)
                                                .build();
  return c;
}

// --- start-up and the back key -----------------------------------------------------------------

void Buttonscript::start() {
  platform::PrefStore& prefs = rt().prefs();
  IsFirst = prefs.get_int(state::kIsFirst);
  IsFirstWelcome.set_active(IsFirst == 0);
  IsSecond = prefs.get_int(state::kIsSecond);
  Rules.set_active(IsSecond == 0);
  IsThird = prefs.get_int(state::kIsThird);
  Profile.set_active(IsThird == 0);
}

void Buttonscript::update() {
  // The input reports a held key as gone down only in its first frame.
  if (!rt().input().key_down(platform::kBackKeyCode)) return;
  BuyCoin.hide();
  Withdrawal.hide();
  Quit.hide();
  ++clicks;
  // Every press gets its own reset; earlier ones keep running.
  start_routine(ClickTime(), "ClickTime");
  if (clicks >= 2) {
    rt().prefs().save();
    Quit.show();
  }
}

platform::Routine Buttonscript::ClickTime() {
  co_await wait_seconds(1);
  clicks = 0;
}

// --- menu and quit dialog ----------------------------------------------------------------------

void Buttonscript::HomeButton() {
  Home.show();
  BuyCoin.hide();
  Withdrawal.hide();
}

void Buttonscript::BuyCoinButton() {
  BuyCoin.show();
  Withdrawal.hide();
}

void Buttonscript::WithdrawalButton() {
  BuyCoin.hide();
  Withdrawal.show();
}

void Buttonscript::LoginButton() { Login.show(); }
void Buttonscript::RulesButton() { Rules.show(); }
void Buttonscript::ProfileButton() { Profile.show(); }
void Buttonscript::QuitButton() { Quit.show(); }

// No save here: the shell saves at an orderly end.
void Buttonscript::QuitButtonOK() { rt().quit(); }

void Buttonscript::QuitButtonCANCEL() { Quit.hide(); }

// --- welcome pages -----------------------------------------------------------------------------

void Buttonscript::show_page(Page page) {
  const bool first = page == Page::First, second = page == Page::Second, third = page == Page::Third,
             fourth = page == Page::Fourth;
  a1.set_active(first);
  a2.set_active(first);
  a3.set_active(first);
  b1.set_active(second);
  b2.set_active(second);
  b3.set_active(second);
  c1.set_active(third);
  c2.set_active(third);
  c3.set_active(third);
  d1.set_active(fourth);
  d2.set_active(fourth);
}

void Buttonscript::Skip() { show_page(Page::Fourth); }
void Buttonscript::Next1() { show_page(Page::Second); }
void Buttonscript::Next2() { show_page(Page::Third); }
void Buttonscript::Next3() { show_page(Page::Fourth); }

void Buttonscript::Next4() {
  IsFirstWelcome.hide();
  platform::PrefStore& prefs = rt().prefs();
  prefs.set_int(state::kIsFirst, 1);
  for (const state::Tier& tier : state::kTiers) prefs.set_string(tier.flag_key, "OFF");
  prefs.save();
}

// --- rules panel -------------------------------------------------------------------------------

// The three pages are set in their own order whichever tab was pressed.
void Buttonscript::show_tab(Tab tab) {
  tabrules.set_active(tab == Tab::Rules);
  tabprivacy.set_active(tab == Tab::Privacy);
  tabterms.set_active(tab == Tab::Terms);
}

void Buttonscript::TabrulesButton() { show_tab(Tab::Rules); }
void Buttonscript::TabprivacyButton() { show_tab(Tab::Privacy); }
void Buttonscript::TabtermsButton() { show_tab(Tab::Terms); }

void Buttonscript::AcceptCheck() {
  AcceptButton.show();
  BlockCheck.show();
}

void Buttonscript::AcceptCheckOK() {
  Rules.hide();
  platform::PrefStore& prefs = rt().prefs();
  prefs.set_int(state::kIsSecond, 1);
  prefs.save();
}

// --- profile form ------------------------------------------------------------------------------

// The texts go in as typed: an empty or odd entry still marks the profile as saved.
void Buttonscript::ProfileButtonOK() {
  Profile.hide();
  platform::PrefStore& prefs = rt().prefs();
  prefs.set_string(state::kName, fullnameid.text());
  prefs.set_string(state::kEmail, googleid.text());
  prefs.set_string(state::kWallet, walletid.text());
  prefs.set_string(state::kTag, tagid.text());
  prefs.set_int(state::kIsThird, 1);
  prefs.save();
}

}  // namespace app
