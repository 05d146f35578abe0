// The success countdowns: three steps of one second, a value shared by the countdowns of a kind.
#include <gtest/gtest.h>

#include "shop/shop_screen_fixture.h"

namespace app {
namespace {

using testing::ShopScreen;
using Lines = std::vector<std::string>;

// The parameter is the name of the purchase handler to run, so one test covers both kinds of
// countdown.
class LoneCountdown : public ::testing::TestWithParam<const char*> {};

// The purchase happens at time 0, so the value drops at 1.0, 2.0 and 3.0 seconds. Success is
// hidden beforehand to prove that the purchase is what shows it.
TEST_P(LoneCountdown, LogsThreeValuesAndHidesSuccessAfterThreeSeconds) {
  ShopScreen s;
  s.object("Success").hide();
  s.f.step();
  s.purchase(GetParam());
  EXPECT_TRUE(s.shown("Success"));
  EXPECT_EQ(s.countdown_lines(), (Lines{"Countdown: 3"})) << "the first step runs inside the handler";
  // Stops just short of the first wait's end, to show that the second line comes after a full
  // second and not with the next frame.
  s.f.run_until(0.99);
  EXPECT_EQ(s.countdown_lines().size(), 1u);
  s.f.run_until(1.0);
  EXPECT_EQ(s.countdown_lines(), (Lines{"Countdown: 3", "Countdown: 2"}));
  s.f.run_until(2.99);
  EXPECT_TRUE(s.shown("Success"));
  s.f.run_until(3.0);
  EXPECT_FALSE(s.shown("Success"));
  // Running well past the end proves that the loop has stopped: reaching 0 writes no fourth line.
  s.f.run_until(10);
  EXPECT_EQ(s.countdown_lines(), (Lines{"Countdown: 3", "Countdown: 2", "Countdown: 1"}));
}

// The handler names double as test name suffixes, so they must be valid in an identifier.
INSTANTIATE_TEST_SUITE_P(RentalAndTopUp, LoneCountdown,
                         ::testing::Values("OnPurchaseCompleteVantorR1", "OnPurchaseComplete1COIN"),
                         [](const auto& param_info) { return std::string(param_info.param); });

// The first routine wakes at 1.0 and 2.0, the second at 1.5 and 2.5, and all four wake-ups
// subtract from one value: 3, 2, 1, 0, -1. Success thus goes at 2.0, only 1.5 seconds after the
// second rental.
TEST(Countdown, TwoRentalsHalfASecondApartEndWhenTheSharedValueFirstReachesZero) {
  ShopScreen s;
  s.f.step();
  s.purchase("OnPurchaseCompleteVantorR1");
  EXPECT_EQ(s.shop().rental_countdown_value(), 3);
  s.f.run_until(0.5);
  s.purchase("OnPurchaseCompleteVantorR2");
  EXPECT_EQ(s.shop().rental_countdown_value(), 3);

  // The expected state just after each wake-up up to the one that reaches 0.
  struct Step {
    double at;
    float value;
    bool success_shown;
  };
  for (const Step& step : {Step{1.0, 2, true}, Step{1.5, 1, true}, Step{2.0, 0, false}}) {
    s.f.run_until(step.at);
    EXPECT_EQ(s.shop().rental_countdown_value(), step.value) << "at " << step.at;
    EXPECT_EQ(s.shown("Success"), step.success_shown) << "at " << step.at;
  }
  // Shown again by someone else: the second routine ends at -1 without touching it.
  s.f.run_until(2.2);
  // Has to come before the second routine's last wake-up at 2.5, or the check at 5 seconds would
  // not show that this wake-up leaves the panel alone.
  s.object("Success").show();
  s.f.run_until(5);
  EXPECT_EQ(s.shop().rental_countdown_value(), -1);
  EXPECT_TRUE(s.shown("Success"));
  EXPECT_EQ(s.countdown_lines(), (Lines{"Countdown: 3", "Countdown: 3", "Countdown: 2", "Countdown: 1"}));
}

// The rental wakes at 1, 2 and 3 seconds, the top-up at 1.5, 2.5 and 3.5. At 3.0 the rental is at
// 0 and hides the Success panel they share, while the top-up still stands at 1 and has switched
// nothing.
TEST(Countdown, ARentalEndingDuringATopUpHidesSuccessAndLeavesThePanelsToTheTopUp) {
  ShopScreen s;
  s.f.step();
  s.purchase("OnPurchaseCompleteVantorR1");
  s.f.run_until(0.5);
  s.purchase("OnPurchaseComplete1COIN");
  s.f.run_until(3.0);
  EXPECT_EQ(s.shop().rental_countdown_value(), 0);
  EXPECT_EQ(s.shop().top_up_countdown_value(), 1) << "the two kinds count separately";
  EXPECT_FALSE(s.shown("Success"));
  EXPECT_TRUE(s.shown("BuyCoin"));
  s.f.run_until(3.5);
  EXPECT_EQ(s.shop().top_up_countdown_value(), 0);
  EXPECT_TRUE(s.shown("Home"));
  EXPECT_FALSE(s.shown("BuyCoin"));
}

// The reverse case: the top-up reaches 0 at 3.0 and hides Success half a second before the rental
// is done. The rental's own hide at 3.5 then finds the panel hidden already.
TEST(Countdown, ATopUpEndingDuringARentalSwitchesPanelsWhileTheRentalGoesOnLogging) {
  ShopScreen s;
  s.f.step();
  s.purchase("OnPurchaseComplete1COIN");
  s.f.run_until(0.5);
  s.purchase("OnPurchaseCompleteVantorR1");
  s.f.run_until(3.0);
  EXPECT_FALSE(s.shown("Success"));
  EXPECT_FALSE(s.shown("BuyCoin"));
  EXPECT_EQ(s.shop().rental_countdown_value(), 1);
  s.f.run_until(3.5);
  EXPECT_EQ(s.shop().rental_countdown_value(), 0);
  EXPECT_FALSE(s.shown("Success"));
  EXPECT_EQ(s.countdown_lines(),
            (Lines{"Countdown: 3", "Countdown: 3", "Countdown: 2", "Countdown: 2", "Countdown: 1", "Countdown: 1"}));
}

// Only the countdowns merge. Both amounts are credited at once, 1 + 2 = 3, and the receipt label
// shows the later purchase. The value runs 3, 2, 1, 0 at 0.5, 1.0, 1.5 and 2.0 seconds.
TEST(Countdown, TwoTopUpsWithinThreeSecondsSwitchPanelsOnceWhenTheSharedValueFirstReachesZero) {
  ShopScreen s;
  s.f.step();
  s.purchase("OnPurchaseComplete1COIN");
  s.f.run_until(0.5);
  s.purchase("OnPurchaseComplete2COIN");
  EXPECT_EQ(s.f.prefs.get_float("balbit"), 3.0f);
  EXPECT_EQ(s.text("paymentE"), "2 QZT has been sent to your account with Google ID:  with name ");
  s.f.run_until(1.99);
  EXPECT_TRUE(s.shown("BuyCoin"));
  s.f.run_until(2.0);
  EXPECT_FALSE(s.shown("BuyCoin"));
  s.f.run_until(2.2);
  s.object("BuyCoin").show();  // the user opens the shop again
  s.f.run_until(5);
  EXPECT_EQ(s.shop().top_up_countdown_value(), -1);
  EXPECT_TRUE(s.shown("BuyCoin")) << "the second top-up's countdown ends without switching";
}

// The panels the end of a top-up countdown switches, in its order; Home is the one it shows.
const std::vector<std::string> kSwitchOrder{"Success",    "Login",   "Rules",   "Home", "BuyCoin",
                                            "Withdrawal", "Profile", "Payment", "Quit"};

// True when the panel is in the state that the switch leaves it in: active for Home, inactive for
// the others.
bool switched(ShopScreen& s, const std::string& panel) { return s.object(panel).active_self() == (panel == "Home"); }

// An unwired panel stops the step where it is needed: those before it are switched, those after
// it are not, which shows the order.
class TopUpPanelSwitch : public ::testing::TestWithParam<std::size_t> {};

// With Home missing, for example, Success, Login and Rules are already hidden when the routine
// stops, and BuyCoin and the panels after it stay as they were. Home starts hidden so that showing
// it counts as a change.
TEST_P(TopUpPanelSwitch, SwitchesPanelsInOrderUpToAMissingOne) {
  ShopScreen s;
  s.object("Home").hide();
  const std::size_t missing = GetParam();
  platform::ObjectRef unwired;
  // The label is what the logged error names, since the reference itself points to no object.
  unwired.set_label(kSwitchOrder[missing]);
  // The fields are looked up by their registered names, so the entries of kSwitchOrder must match
  // those names exactly.
  const platform::FieldSpec* field = s.shop().component_class().field(kSwitchOrder[missing]);
  ASSERT_NE(field, nullptr);
  field->ref(s.shop()) = unwired;
  s.f.step();
  s.purchase("OnPurchaseComplete5COIN");
  s.f.run_until(3.0);
  for (std::size_t i = 0; i < kSwitchOrder.size(); ++i) {
    if (i == missing) continue;
    EXPECT_EQ(switched(s, kSwitchOrder[i]), i < missing)
        << kSwitchOrder[i] << " with " << kSwitchOrder[missing] << " unwired";
  }
  // The routine's name in this line is the one given to start_routine, not the name of the C++
  // method.
  EXPECT_EQ(s.log().back(), "Purchasescript.BuyCoinE: missing object: " + kSwitchOrder[missing] + " is not set");
}

// The range excludes its end, so it gives 1 to 8. Index 0, Success, is left out because the
// countdown needs that panel at its very start and would never get as far as the switch.
INSTANTIATE_TEST_SUITE_P(EachPanelAfterSuccess, TopUpPanelSwitch, ::testing::Range<std::size_t>(1, 9),
                         [](const auto& param_info) { return kSwitchOrder[param_info.param] + "Unwired"; });

TEST(Countdown, TopUpSwitchHidesRulesAndProfileWhateverTheirFlagsAndWritesNone) {
  ShopScreen s;
  s.f.prefs.set_int("IsSecond", 0);
  s.f.prefs.set_int("IsThird", 1);
  s.object("Home").hide();
  s.f.step();
  s.purchase("OnPurchaseComplete5COIN");
  // Taken after the purchase, because the top-up itself saves; only saves made during the
  // countdown would raise it.
  const int saves = s.f.prefs.save_count();
  s.f.run_until(3.0);
  for (const std::string& panel : kSwitchOrder) EXPECT_TRUE(switched(s, panel)) << panel;
  EXPECT_EQ(s.f.prefs.get_int("IsSecond"), 0);
  EXPECT_EQ(s.f.prefs.get_int("IsThird"), 1);
  EXPECT_EQ(s.f.prefs.save_count(), saves) << "the countdown saves nothing";
}

}  // namespace
}  // namespace app
