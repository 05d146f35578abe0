/*
 * Answers the buttons of the menu, the dialogs and the first-run panels by showing and hiding
 * objects wired from the screen. Three stored numbers decide in start() whether the welcome, rules
 * and profile panels open. Next4(), AcceptCheckOK() and ProfileButtonOK() each hide their panel,
 * set its number to 1 and save, which keeps it closed at later starts. update() watches the back
 * key and counts presses in back_presses_ until a ClickTime() routine clears them. Welcome pages
 * and rules tabs change through show_page() and show_tab(), which set every object of their group
 * at each call.
 */
#include "navigation/buttonscript.h"

#include <vector>

#include "platform/input.h"
#include "platform/runtime.h"
#include "state/keys.h"

namespace app {

using platform::Access;
using platform::ObjectKind;

namespace {

// These lists give the kinds of object a field accepts.
const std::vector<ObjectKind> kPanel{ObjectKind::Panel};
// The profile form's labels are what the user types into, so entries are welcome too.
const std::vector<ObjectKind> kTextLabel{ObjectKind::Label, ObjectKind::Entry};
// For fields that this class only shows and hides, so any of these kinds will do.
const std::vector<ObjectKind> kScreenObject{ObjectKind::Panel, ObjectKind::Label, ObjectKind::Entry,
                                            ObjectKind::Button};

}  // namespace

// The page each welcome object belongs to, in the order of Buttonscript::welcome_page_objects_.
constexpr std::array<int, 11> kWelcomePageOf{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3};

// The quoted names differ from the members in places: "BuyCoin" is top_up_panel_ and "BlockCheck"
// is accept_check_cover_. A number after the member is the place in an array. For a1 to d2 these
// places must keep the order of kWelcomePageOf, because show_page() finds an object's page by the
// same index: d1 at 9 belongs to page 3. For the tabs they must agree with the values of Tab.
const platform::ComponentClass& Buttonscript::component_class() {
  using B = Buttonscript;
  static const platform::ComponentClass c = platform::ClassBuilder<B>("Buttonscript")
                                                .field("Login", &B::login_panel_, kPanel)
                                                .field("Rules", &B::rules_panel_, kPanel)
                                                .field("Home", &B::home_panel_, kPanel)
                                                .field("BuyCoin", &B::top_up_panel_, kPanel)
                                                .field("Withdrawal", &B::withdrawal_panel_, kPanel)
                                                .field("Profile", &B::profile_panel_, kPanel)
                                                .field("Payment", &B::payment_panel_, kPanel)
                                                .field("Quit", &B::quit_panel_, kPanel)
                                                .field("fullnameid", &B::name_entry_, kTextLabel)
                                                .field("googleid", &B::email_entry_, kTextLabel)
                                                .field("walletid", &B::wallet_entry_, kTextLabel)
                                                .field("tagid", &B::tag_entry_, kTextLabel)
                                                .field("tabrules", &B::tab_pages_, 0, kScreenObject)
                                                .field("tabprivacy", &B::tab_pages_, 1, kScreenObject)
                                                .field("tabterms", &B::tab_pages_, 2, kScreenObject)
                                                .field("AcceptButton", &B::accept_button_, kScreenObject)
                                                .field("BlockCheck", &B::accept_check_cover_, kScreenObject)
                                                .field("IsFirstWelcome", &B::welcome_panel_, kPanel)
                                                .field("a1", &B::welcome_page_objects_, 0, kScreenObject)
                                                .field("a2", &B::welcome_page_objects_, 1, kScreenObject)
                                                .field("a3", &B::welcome_page_objects_, 2, kScreenObject)
                                                .field("b1", &B::welcome_page_objects_, 3, kScreenObject)
                                                .field("b2", &B::welcome_page_objects_, 4, kScreenObject)
                                                .field("b3", &B::welcome_page_objects_, 5, kScreenObject)
                                                .field("c1", &B::welcome_page_objects_, 6, kScreenObject)
                                                .field("c2", &B::welcome_page_objects_, 7, kScreenObject)
                                                .field("c3", &B::welcome_page_objects_, 8, kScreenObject)
                                                .field("d1", &B::welcome_page_objects_, 9, kScreenObject)
                                                .field("d2", &B::welcome_page_objects_, 10, kScreenObject)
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
  // Each panel is judged by its own number, with 0 meaning that its step is not finished. After
  // the welcome alone is done, kIsFirst is 1 and the other two are 0, so the rules and profile
  // panels open together.
  welcome_panel_.set_active(prefs.get_int(state::kIsFirst) == 0);
  rules_panel_.set_active(prefs.get_int(state::kIsSecond) == 0);
  profile_panel_.set_active(prefs.get_int(state::kIsThird) == 0);
}

void Buttonscript::update() {
  // The input reports a held key as gone down only in its first frame.
  if (!rt().input().key_down(platform::kBackKeyCode)) return;
  top_up_panel_.hide();
  withdrawal_panel_.hide();
  // Hidden on every press, so a single press closes an open quit dialog. A quick second press
  // shows it again below.
  quit_panel_.hide();
  ++back_presses_;
  // Every press gets its own reset; earlier ones keep running.
  start_routine(ClickTime(), "ClickTime");
  // Not "== 2": a third quick press has just hidden the dialog above and must bring it back.
  if (back_presses_ >= 2) {
    // Saved before the question is asked, so the store is written whatever the user answers.
    rt().prefs().save();
    quit_panel_.show();
  }
}

// Clears the whole count instead of taking one press off, so the oldest running reset ends the
// count for all. With presses at 0 and 0.9 s the second opens the dialog; the reset at 1 s clears
// both, and a press at 1.2 s counts as a first one.
platform::Routine Buttonscript::ClickTime() {
  co_await wait_seconds(1);
  back_presses_ = 0;
}

// --- menu and quit dialog ----------------------------------------------------------------------

void Buttonscript::HomeButton() {
  // No operation here hides the home panel, so going home mostly means closing the other two.
  home_panel_.show();
  top_up_panel_.hide();
  withdrawal_panel_.hide();
}

void Buttonscript::BuyCoinButton() {
  // This and WithdrawalButton() each close the other's panel, so the two are not left open
  // together.
  top_up_panel_.show();
  withdrawal_panel_.hide();
}

void Buttonscript::WithdrawalButton() {
  top_up_panel_.hide();
  withdrawal_panel_.show();
}

// These four open their panel and leave the others as they are. The rules and profile panels close
// again through AcceptCheckOK() and ProfileButtonOK(), which then write and save once more, also
// when the panel was opened from the menu.
void Buttonscript::LoginButton() { login_panel_.show(); }
void Buttonscript::RulesButton() { rules_panel_.show(); }
void Buttonscript::ProfileButton() { profile_panel_.show(); }
void Buttonscript::QuitButton() { quit_panel_.show(); }

// No save here: the shell saves at an orderly end.
void Buttonscript::QuitButtonOK() { rt().quit(); }

void Buttonscript::QuitButtonCANCEL() { quit_panel_.hide(); }

// --- welcome pages -----------------------------------------------------------------------------

void Buttonscript::show_page(Page page) {
  // Sets all eleven objects, not just those of the page being left, so a page can be reached from
  // any other. Page's values must match the numbers 0 to 3 in kWelcomePageOf: for 3, objects 9 and
  // 10 are shown and the first nine hidden.
  for (std::size_t i = 0; i < welcome_page_objects_.size(); ++i)
    welcome_page_objects_[i].set_active(kWelcomePageOf[i] == static_cast<int>(page));
}

// Jumps to the last page instead of closing the panel, so the welcome still ends through Next4(),
// where kIsFirst is set.
void Buttonscript::Skip() { show_page(Page::Fourth); }
void Buttonscript::Next1() { show_page(Page::Second); }
void Buttonscript::Next2() { show_page(Page::Third); }
void Buttonscript::Next3() { show_page(Page::Fourth); }

void Buttonscript::Next4() {
  welcome_panel_.hide();
  platform::PrefStore& prefs = rt().prefs();
  prefs.set_int(state::kIsFirst, 1);
  // Gives each tier's flag the text "OFF", replacing whatever it held. The one save below covers
  // the flags and kIsFirst, so the welcome is not marked as done without them.
  for (const state::Tier& tier : state::kTiers) prefs.set_string(tier.flag_key, "OFF");
  prefs.save();
}

// --- rules panel -------------------------------------------------------------------------------

// The three pages are set in their own order whichever tab was pressed.
void Buttonscript::show_tab(Tab tab) {
  // A page's index is its tab: 0 for rules, 1 for privacy and 2 for terms, as component_class()
  // wires them. Exactly the page with the pressed tab's number ends up active.
  for (std::size_t i = 0; i < tab_pages_.size(); ++i)
    tab_pages_[i].set_active(static_cast<int>(tab) == static_cast<int>(i));
}

void Buttonscript::TabrulesButton() { show_tab(Tab::Rules); }
void Buttonscript::TabprivacyButton() { show_tab(Tab::Privacy); }
void Buttonscript::TabtermsButton() { show_tab(Tab::Terms); }

void Buttonscript::AcceptCheck() {
  // Only changes what is on screen. The agreement is stored later, by AcceptCheckOK(), so leaving
  // the app in between brings the rules panel back at the next start.
  accept_button_.show();
  accept_check_cover_.show();
}

void Buttonscript::AcceptCheckOK() {
  rules_panel_.hide();
  platform::PrefStore& prefs = rt().prefs();
  // Written together with the save, since start() opens the rules panel for as long as the stored
  // number is 0.
  prefs.set_int(state::kIsSecond, 1);
  prefs.save();
}

// --- profile form ------------------------------------------------------------------------------

// The texts go in as typed: an empty or odd entry still marks the profile as saved.
void Buttonscript::ProfileButtonOK() {
  // The form is hidden before its entries are read, so text() has to work on objects of a hidden
  // panel.
  profile_panel_.hide();
  platform::PrefStore& prefs = rt().prefs();
  prefs.set_string(state::kName, name_entry_.text());
  prefs.set_string(state::kEmail, email_entry_.text());
  prefs.set_string(state::kWallet, wallet_entry_.text());
  prefs.set_string(state::kTag, tag_entry_.text());
  // Set after the four texts and saved with them in one go. From then on start() leaves the form
  // closed, and ProfileButton() is the way back to it.
  prefs.set_int(state::kIsThird, 1);
  prefs.save();
}

}  // namespace app
