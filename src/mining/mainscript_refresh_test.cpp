// The per-frame refresh of the main screen: labels, balance rounding, card removal, failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "mining/main_screen_fixture.h"

namespace app {
namespace {

using testing::kR1;
using testing::kR3;
using testing::MainScreen;
using testing::ScreenOptions;

// The labels the refresh writes, in the order it writes them.
const std::vector<std::string> kRefreshLabels{"balance1",  "balance2",  "fullname1", "googleid1", "googleid2",
                                              "googleid3", "wallet1",   "wallet2",   "date1",     "kelbm1pcs",
                                              "kelbm2pcs", "kelbm5pcs", "kelbm9pcs", "totalpcs1"};

TEST(MainscriptRefresh, EmptyStoreTexts) {
  MainScreen s;
  s.step();
  EXPECT_EQ(s.text("balance1"), "0 QZT");
  EXPECT_EQ(s.text("balance2"), "0 QZT");
  for (const char* empty : {"fullname1", "googleid1", "googleid2", "googleid3", "wallet1"})
    EXPECT_EQ(s.text(empty), "") << empty;
  EXPECT_EQ(s.text("wallet2"), " + ");
  EXPECT_EQ(s.text("date1"), "Dec 23, 2026 14:07");
  EXPECT_EQ(s.text("kelbm1pcs"), "R1 : 0x");
  EXPECT_EQ(s.text("kelbm2pcs"), "R2 : 0x");
  EXPECT_EQ(s.text("kelbm5pcs"), "R3 : 0x");
  EXPECT_EQ(s.text("kelbm9pcs"), "R4 : 0x");
  EXPECT_EQ(s.text("totalpcs1"), "0x");
  EXPECT_EQ(std::count_if(s.script().cards().begin(), s.script().cards().end(),
                          [](const platform::ObjectRef& c) { return !c.empty(); }),
            0);
  EXPECT_TRUE(s.log().empty());
}

TEST(MainscriptRefresh, ProfileTextsEveryFrameFromTheStore) {
  MainScreen s;
  s.prefs().set_string("name", "Ada Quill");
  s.prefs().set_string("email", "ada.quill@example.test");
  s.prefs().set_string("wallet", "QZT1f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1");
  s.prefs().set_string("tag", "memo-7");
  s.step();
  EXPECT_EQ(s.text("fullname1"), "Ada Quill");
  for (const char* id : {"googleid1", "googleid2", "googleid3"}) EXPECT_EQ(s.text(id), "ada.quill@example.test");
  EXPECT_EQ(s.text("wallet1"), "QZT1f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1");
  EXPECT_EQ(s.text("wallet2"), "QZT1f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1 + memo-7");
  // A new profile shows in the next frame; nothing is kept from the one before.
  s.prefs().set_string("email", "b@x.test");
  s.prefs().set_string("wallet", "W");
  s.step();
  for (const char* id : {"googleid1", "googleid2", "googleid3"}) EXPECT_EQ(s.text(id), "b@x.test");
  EXPECT_EQ(s.text("wallet2"), "W + memo-7");
}

struct WalletCase {
  const char* wallet;
  const char* tag;
  const char* shown;
};

TEST(MainscriptRefresh, WalletWithTag) {
  for (const WalletCase& c : std::vector<WalletCase>{
           {"", "", " + "}, {"", "memo-7", " + memo-7"}, {"W123", "", "W123 + "}, {"W123", "7", "W123 + 7"}}) {
    MainScreen s;
    s.prefs().set_string("wallet", c.wallet);
    s.prefs().set_string("tag", c.tag);
    s.step();
    EXPECT_EQ(s.text("wallet2"), c.shown) << "wallet '" << c.wallet << "' tag '" << c.tag << "'";
    EXPECT_EQ(s.text("wallet1"), c.wallet);
  }
}

struct CountsCase {
  float m1, m2, m5, m9;
  const char *r1, *r2, *r3, *r4, *total;
};

TEST(MainscriptRefresh, CountsAndTotal) {
  for (const CountsCase& c : std::vector<CountsCase>{
           {3, 0, 0, 1, "R1 : 3x", "R2 : 0x", "R3 : 0x", "R4 : 1x", "4x"},
           {0, 0, 3, 0, "R1 : 0x", "R2 : 0x", "R3 : 3x", "R4 : 0x", "3x"},
           {1, 2, 5, 9, "R1 : 1x", "R2 : 2x", "R3 : 5x", "R4 : 9x", "17x"},
           // The total is a 32-bit sum: 2^24 + 1 rounds back to 2^24.
           {16777216, 1, 0, 0, "R1 : 1.677722E+07x", "R2 : 1x", "R3 : 0x", "R4 : 0x", "1.677722E+07x"},
       }) {
    MainScreen s;
    s.set_float("miner1", c.m1);
    s.set_float("miner2", c.m2);
    s.set_float("miner5", c.m5);
    s.set_float("miner9", c.m9);
    s.step();
    EXPECT_EQ(s.text("kelbm1pcs"), c.r1);
    EXPECT_EQ(s.text("kelbm2pcs"), c.r2);
    EXPECT_EQ(s.text("kelbm5pcs"), c.r3);
    EXPECT_EQ(s.text("kelbm9pcs"), c.r4);
    EXPECT_EQ(s.text("totalpcs1"), c.total);
    // A count that changes shows in the next frame.
    s.set_float("miner9", c.m9 + 1);
    s.step();
    EXPECT_NE(s.text("kelbm9pcs"), c.r4);
  }
}

struct RoundingCase {
  float stored;
  float rounded;  // what the refresh writes back
  const char* shown;
};

TEST(MainscriptRefresh, BalanceRoundedToFiveDecimalsAndStoredBackEveryFrame) {
  for (const RoundingCase& c : std::vector<RoundingCase>{
           {2.000004f, 2.0f, "2 QZT"},
           {0.123456f, 0.12346f, "0.12346 QZT"},
           {0.000015f, 0.00001f, "1E-05 QZT"},  // the float nearest the tie lies below it
           {-1.000005f, -1.00001f, "-1.00001 QZT"},
           {64.00008f, 64.00008f, "64.00008 QZT"},
           {1234567.875f, 1234567.875f, "1234568 QZT"},  // the label shows seven digits
       }) {
    MainScreen s;
    s.set_float("balbit", c.stored);
    s.step();
    EXPECT_EQ(testing::bits(s.balance()), testing::bits(c.rounded)) << c.stored;
    EXPECT_EQ(s.text("balance1"), c.shown) << c.stored;
    EXPECT_EQ(s.text("balance2"), c.shown) << c.stored;
    EXPECT_EQ(s.prefs().save_count(), 0) << "the refresh never saves";
  }
}

TEST(MainscriptRefresh, WriterBetweenFramesIsRoundedInTheNextFrame) {
  MainScreen s;
  s.step();
  s.set_float("balbit", 10.0000049f);
  s.step();
  EXPECT_EQ(s.balance(), 10.0f);
  EXPECT_EQ(s.text("balance2"), "10 QZT");
}

TEST(MainscriptRefresh, DateLabel) {
  struct Case {
    platform::LocalDateTime start;
    double after_seconds;
    const char* shown;
  };
  for (const Case& c : std::vector<Case>{
           {{2026, 12, 23, 14, 7, 0}, 0, "Dec 23, 2026 14:07"},
           {{2027, 1, 5, 9, 5, 0}, 0, "Jan 5, 2027 9:05"},
           {{2026, 12, 23, 14, 7, 59}, 0.5, "Dec 23, 2026 14:07"},
           {{2026, 12, 23, 14, 7, 59}, 1, "Dec 23, 2026 14:08"},  // the next minute in the next frame
           {{2026, 12, 31, 23, 59, 0}, 60, "Jan 1, 2027 0:00"},
       }) {
    MainScreen s({.left_out = {}, .start = c.start});
    s.f.run_until(c.after_seconds);
    EXPECT_EQ(s.text("date1"), c.shown);
  }
}

TEST(MainscriptRefresh, RemovesOnlyTheCardsOfSlotsHoldingZero) {
  MainScreen s;
  s.set_slot(4, kR3);
  s.set_slot(9, kR1);
  s.step();  // start-up made the two cards
  const platform::ObjectRef slot4 = s.script().cards()[3];
  const platform::ObjectRef slot9 = s.script().cards()[8];
  ASSERT_TRUE(slot4.alive());
  ASSERT_TRUE(slot9.alive());
  const std::size_t objects = s.scene().count("kelbm5miner(Clone)") + s.scene().count("kelbm1miner(Clone)");
  ASSERT_EQ(objects, 2u);

  // No operation frees a slot; the test does, to reach the removal step.
  s.set_slot(4, 0.0f);
  s.set_slot(9, 1.25f);
  s.step();
  EXPECT_FALSE(slot4.alive());
  EXPECT_EQ(s.script().cards()[3], slot4) << "the element keeps its reference";
  EXPECT_TRUE(slot9.alive()) << "a value that is no code but not 0.0 keeps its card";
  EXPECT_EQ(s.scene().count("kelbm5miner(Clone)"), 0u);
  // Removing the dead card again, and empty elements of free slots, does nothing.
  s.step(3);
  EXPECT_TRUE(slot9.alive());
  EXPECT_TRUE(s.log().empty());
}

// A label the screen did not provide stops the frame's refresh at its step: the earlier labels
// are set, the later ones keep the screen's text and no card is removed. The next frame starts
// again at the first step.
TEST(MainscriptRefresh, MissingLabelStopsTheRefreshAtItsStep) {
  for (std::size_t missing = 0; missing < kRefreshLabels.size(); ++missing) {
    const std::string& name = kRefreshLabels[missing];
    SCOPED_TRACE(name);
    MainScreen s({.left_out = {name}});
    s.set_slot(4, kR3);
    s.step();
    // Without balance1 the start-up's LoadGame stops before it makes any card.
    const bool has_card = name != "balance1";
    const platform::ObjectRef card = s.script().cards()[3];
    ASSERT_EQ(card.alive(), has_card);
    s.set_slot(4, 0.0f);
    s.set_float("balbit", 2.000004f);
    s.f.lines->clear();
    s.step(3);

    EXPECT_EQ(s.balance(), 2.0f) << "the balance is rounded before any label is set";
    for (std::size_t i = 0; i < kRefreshLabels.size(); ++i) {
      if (i == missing) continue;
      const std::string shown = s.text(kRefreshLabels[i]);
      if (i < missing)
        EXPECT_NE(shown, MainScreen::initial_text(kRefreshLabels[i])) << kRefreshLabels[i] << " comes before";
      else EXPECT_EQ(shown, MainScreen::initial_text(kRefreshLabels[i])) << kRefreshLabels[i] << " comes after";
    }
    if (has_card) {
      EXPECT_TRUE(card.alive()) << "the card removal does not run";
    }
    EXPECT_EQ(s.log(), std::vector<std::string>(3, "Mainscript.Update: missing object: " + name + " is not set"));

    // Each frame starts again at the first step.
    s.set_float("balbit", 7.000004f);
    s.step();
    EXPECT_EQ(s.balance(), 7.0f);
    if (missing > 0) {
      EXPECT_EQ(s.text("balance1"), "7 QZT");
    }
  }
}

}  // namespace
}  // namespace app
