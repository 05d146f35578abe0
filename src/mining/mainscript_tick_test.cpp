// The one-second mining tick and how the refresh's rounding meets it.
#include <gtest/gtest.h>

#include "mining/main_screen_fixture.h"

namespace app {
namespace {

using testing::bits;
using testing::kR1;
using testing::kR2;
using testing::kR3;
using testing::kR4;
using testing::MainScreen;

// Frame 0 runs the refresh and then the first tick, so after it "balbit" holds that tick's
// unrounded sum; frame 60 (1 s) holds the second tick.

TEST(MainscriptTick, OneR1SlotShowsInExponentFormThenFixed) {
  MainScreen s;
  s.set_slot(1, kR1);
  s.after_ticks(1);
  EXPECT_EQ(s.text("balance1"), "1E-05 QZT");
  EXPECT_EQ(s.text("balance2"), "1E-05 QZT");
  s.after_ticks(10);
  EXPECT_EQ(s.text("balance1"), "0.0001 QZT");
  EXPECT_EQ(s.text("balance2"), "0.0001 QZT");
  EXPECT_EQ(s.prefs().save_count(), 0) << "mining never saves";
}

TEST(MainscriptTick, SixteenR4SlotsAddOneByOneIn32Bits) {
  MainScreen s;
  for (int k = 1; k <= 16; ++k) s.set_slot(k, kR4);
  s.step();
  volatile float sum = 0.0f;  // sixteen separate 32-bit additions, not one product
  for (int k = 0; k < 16; ++k) sum = sum + 0.00004f;
  EXPECT_EQ(bits(s.balance()), bits(sum));
  EXPECT_EQ(bits(s.balance()), bits(0.00064f) + 2) << "two steps above the float nearest 0.00064";
  s.step();
  EXPECT_EQ(bits(s.balance()), bits(0.00064f)) << "the refresh rounds it back";
  EXPECT_EQ(s.text("balance1"), "0.00064 QZT");
}

TEST(MainscriptTick, MixedTiersAddInTierOrder) {
  MainScreen s;
  s.set_float("balbit", 3.0f);
  s.set_slot(1, kR4);
  s.set_slot(2, kR1);
  s.set_slot(3, kR3);
  s.set_slot(4, kR2);
  s.set_slot(5, 1.25f);                              // no code: earns nothing
  s.set_slot(6, std::bit_cast<float>(0x3F8CCCCEu));  // one bit from 1.1: free
  s.step();
  volatile float sum = 3.0f;
  for (float rate : {0.00001f, 0.00002f, 0.00003f, 0.00004f}) sum = sum + rate;
  EXPECT_EQ(bits(s.balance()), bits(sum));
}

TEST(MainscriptTick, OneR1SlotCannotLiftABalanceOf64_00008) {
  MainScreen s;
  s.set_float("balbit", 64.00008f);
  s.set_slot(1, kR1);
  for (int tick = 0; tick < 5; ++tick) {
    s.f.run_until(tick);
    EXPECT_EQ(bits(s.balance()), bits(64.00008f) + 1) << "the tick moves it up one step";
    s.step();
    EXPECT_EQ(bits(s.balance()), bits(64.00008f)) << "and the refresh rounds it back";
  }
  EXPECT_EQ(s.text("balance1"), "64.00008 QZT");
}

TEST(MainscriptTick, TwoR1SlotsDoLiftIt) {
  MainScreen s;
  s.set_float("balbit", 64.00008f);
  s.set_slot(1, kR1);
  s.set_slot(2, kR1);
  s.after_ticks(1);
  EXPECT_EQ(s.balance(), 64.00009f);
  // Each tick and refresh moves the balance by whole 32-bit steps, so it grows by about
  // 0.000015 a tick, not by the nominal 0.00002.
  s.after_ticks(3);
  EXPECT_EQ(s.balance(), 64.00012f);
}

struct SaturationCase {
  float code;
  float balance;
  bool grows;
};

// 32-bit saturation: an earn rate below half a step of precision leaves the balance unchanged.
TEST(MainscriptTick, BalanceStopsGrowingWhereTheRateIsBelowHalfAStep) {
  for (const SaturationCase& c : std::vector<SaturationCase>{
           {kR1, 128.0f, true},
           {kR1, 256.0f, false},
           {kR1, 4096.0f, false},
           {kR2, 256.0f, true},
           {kR2, 512.0f, false},
           {kR3, 256.0f, true},
           {kR3, 512.0f, false},
           {kR4, 512.0f, true},
           {kR4, 1024.0f, false},
       }) {
    MainScreen s;
    s.set_float("balbit", c.balance);
    s.set_slot(7, c.code);
    s.step();
    EXPECT_EQ(s.balance() != c.balance, c.grows) << "code " << c.code << " at " << c.balance;
  }
}

TEST(MainscriptTick, TicksOncePerSecondWhateverTheFrameRate) {
  MainScreen s;
  s.set_slot(1, kR2);
  s.f.run_until(4.99);
  EXPECT_EQ(s.text("balance1"), "0.0001 QZT") << "ticks at 0, 1, 2, 3 and 4 s";
}

TEST(MainscriptTick, ReloadFlagAtOneRebuildsTheCardsFirstThenClears) {
  MainScreen s;
  s.set_slot(1, kR1);
  s.step();
  ASSERT_EQ(s.scene().count("kelbm1miner(Clone)"), 1u);
  s.set_float("balbit", 1.0f);
  s.set_float("call", 1.0f);
  s.f.run_until(1.0);  // frame 60: the refresh, then the tick
  EXPECT_EQ(s.prefs().get_float("call"), 0.0f);
  EXPECT_EQ(s.scene().count("kelbm1miner(Clone)"), 2u) << "the old card of slot 1 stays";
  EXPECT_EQ(s.balance(), 1.0f + 0.00001f) << "the tick's earnings are still added";
  // LoadGame showed the balance before this tick's earnings.
  EXPECT_EQ(s.text("balance1"), "1 QZT");
  EXPECT_EQ(s.prefs().save_count(), 0);
  s.f.run_until(2.0);
  EXPECT_EQ(s.scene().count("kelbm1miner(Clone)"), 2u) << "only one reload";
}

TEST(MainscriptTick, ReloadFlagOtherThanOneIsLeftAlone) {
  for (float flag : {2.0f, 0.5f, std::bit_cast<float>(0x3F800001u)}) {
    MainScreen s;
    s.set_slot(1, kR1);
    s.set_float("call", flag);
    s.f.run_until(3.0);
    EXPECT_EQ(bits(s.prefs().get_float("call")), bits(flag));
    EXPECT_EQ(s.scene().count("kelbm1miner(Clone)"), 1u) << flag;
  }
}

}  // namespace
}  // namespace app
