#pragma once
// Buttonscript: the panels of the screen, the menu, the back key and the quit dialog, and the
// first run's welcome pages, rules acceptance and profile form.
//
// start() reads the three first-run flags and shows the panel of each unfinished step.
// update() watches the back key once a frame: every press closes the shop, the withdrawal panel
// and the quit dialog; a second press within a second of the one before saves the store and
// opens the quit dialog. The public operations are what the screen's buttons call.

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

  // Fields in the order the screen knows them.
  platform::ObjectRef Login;
  platform::ObjectRef Rules;
  platform::ObjectRef Home;
  platform::ObjectRef BuyCoin;
  platform::ObjectRef Withdrawal;
  platform::ObjectRef Profile;
  platform::ObjectRef Payment;  // wired with the others; nothing here touches it
  platform::ObjectRef Quit;
  platform::ObjectRef fullnameid;
  platform::ObjectRef googleid;
  platform::ObjectRef walletid;
  platform::ObjectRef tagid;
  platform::ObjectRef tabrules;
  platform::ObjectRef tabprivacy;
  platform::ObjectRef tabterms;
  platform::ObjectRef AcceptButton;
  platform::ObjectRef BlockCheck;

 private:
  // The flags as start() read them; nothing reads them afterwards.
  std::int32_t IsFirst = 0;
  std::int32_t IsSecond = 0;
  std::int32_t IsThird = 0;

 public:
  platform::ObjectRef IsFirstWelcome;
  platform::ObjectRef a1, a2, a3;
  platform::ObjectRef b1, b2, b3;
  platform::ObjectRef c1, c2, c3;
  platform::ObjectRef d1, d2;

 private:
  // Which welcome page is on view: sets all eleven page objects, first page to last.
  enum class Page { First, Second, Third, Fourth };
  void show_page(Page page);
  // Which tab page of the rules panel is on view: sets all three, in their order.
  enum class Tab { Rules, Privacy, Terms };
  void show_tab(Tab tab);

  // Sets clicks back to 0 one second after the press that started it.
  platform::Routine ClickTime();

  std::int32_t clicks = 0;  // back presses since the last reset
};

}  // namespace app
