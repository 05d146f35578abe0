#pragma once
// Buttonscript: the panels of the screen, the menu, the back key and the quit dialog, and the
// first run's welcome pages, rules acceptance and profile form.
//
// start() reads the three first-run flags and shows the panel of each unfinished step.
// update() watches the back key once a frame: every press closes the shop, the withdrawal panel
// and the quit dialog; a second press within a second of the one before saves the store and
// opens the quit dialog. The public operations are what the screen's buttons call.

#include <array>
#include <cstdint>

#include "platform/component.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace app {

class Buttonscript : public platform::Component {
 public:
  static const platform::ComponentClass& component_class();

  void start() override;
  void update() override;

  // Menu and quit dialog.
  void HomeButton();
  void BuyCoinButton();
  void WithdrawalButton();
  void LoginButton();
  void RulesButton();
  void ProfileButton();
  void QuitButton();
  void QuitButtonOK();
  void QuitButtonCANCEL();

  // Welcome pages.
  void Skip();
  void Next1();
  void Next2();
  void Next3();
  void Next4();

  // Rules panel.
  void TabrulesButton();
  void TabprivacyButton();
  void TabtermsButton();
  void AcceptCheck();
  void AcceptCheckOK();

  // Profile form.
  void ProfileButtonOK();

 private:
  // Which welcome page is on view: sets all eleven page objects, first page to last.
  enum class Page { First, Second, Third, Fourth };
  void show_page(Page page);
  // Which tab page of the rules panel is on view: sets all three, in their order.
  enum class Tab { Rules, Privacy, Terms };
  void show_tab(Tab tab);

  // Sets the back presses back to 0 one second after the press that started it.
  platform::Routine ClickTime();

  // Wired by the screen; the class table (buttonscript.cpp) holds the screen's names.
  platform::ObjectRef login_panel_;
  platform::ObjectRef rules_panel_;
  platform::ObjectRef home_panel_;
  platform::ObjectRef top_up_panel_;
  platform::ObjectRef withdrawal_panel_;
  platform::ObjectRef profile_panel_;
  platform::ObjectRef payment_panel_;  // wired with the others; no operation here touches it
  platform::ObjectRef quit_panel_;
  // The profile form.
  platform::ObjectRef name_entry_;
  platform::ObjectRef email_entry_;
  platform::ObjectRef wallet_entry_;
  platform::ObjectRef tag_entry_;
  // The rules panel: its tab pages by Tab, the accept button and the check's cover.
  std::array<platform::ObjectRef, 3> tab_pages_;
  platform::ObjectRef accept_button_;
  platform::ObjectRef accept_check_cover_;
  // The welcome: its panel, and the objects of its four pages in screen order.
  platform::ObjectRef welcome_panel_;
  std::array<platform::ObjectRef, 11> welcome_page_objects_;

  std::int32_t back_presses_ = 0;  // since the last reset
};

}  // namespace app
