// Miner rentals: the first free slot, the tier's row, the receipt, and full slots.
#include <gtest/gtest.h>

#include <bit>

#include "shop/shop_screen_fixture.h"

namespace app {
namespace {

using testing::ShopScreen;

// Builds a float from its exact bit pattern, which lets the cases name the direct neighbours of a
// slot code that a decimal literal would make hard to tell apart.
float bits(std::uint32_t b) { return std::bit_cast<float>(b); }
std::uint32_t bits_of(float f) { return std::bit_cast<std::uint32_t>(f); }

struct SlotCase {
  const char* name;
  std::vector<std::pair<int, float>> slots;  // slot index, value, before the rental
  // Counted from 0, while the stored keys count from 1: index 3 is the key zan4.
  int taken;
  friend void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }
};

class FirstFreeSlot : public ::testing::TestWithParam<SlotCase> {};

TEST_P(FirstFreeSlot, ARentalTakesTheFirstSlotHoldingNoCode) {
  const SlotCase& c = GetParam();
  ShopScreen s;
  for (const auto& [slot, value] : c.slots) s.set_slot(slot, value);
  s.f.step();
  s.purchase("OnPurchaseCompleteVantorR2");

  const auto key = state::kSlotKeys[static_cast<std::size_t>(c.taken)];
  // This is the bit pattern of 1.2f, the code of R2, the tier rented here. Comparing bits rather
  // than values demands the exact code.
  EXPECT_EQ(bits_of(s.f.prefs.get_float(key)), 0x3F99999Au);
  // Looks in the saved copy, since the value read above could exist in memory alone.
  ASSERT_NE(s.f.prefs.find_saved(key), nullptr) << "saved";
  for (const auto& [slot, value] : c.slots) {
    // The taken slot may have held an odd value such as 2.0 before the rental, and that one is
    // meant to be overwritten.
    if (slot == c.taken) continue;
    EXPECT_EQ(bits_of(s.f.prefs.get_float(state::kSlotKeys[static_cast<std::size_t>(slot)])), bits_of(value));
  }
  const platform::ObjectRef card = s.shop().card_registry()[static_cast<std::size_t>(c.taken)];
  ASSERT_TRUE(card.alive());
  EXPECT_EQ(card.name(), "kelbm2miner(Clone)");
  EXPECT_EQ(card.world_position(), (platform::Vec3{-999, -999, 999}));
  // Slots occupied beforehand are expected to be empty here as well: they hold a code, but this
  // scene has no card object for them to be matched with.
  for (std::size_t i = 0; i < s.shop().card_registry().size(); ++i) {
    if (i == static_cast<std::size_t>(c.taken)) continue;
    EXPECT_TRUE(s.shop().card_registry()[i].empty()) << i;
  }
}

// A slot counts as occupied only if it holds a tier's code exactly. The float 1.1f is 0x3F8CCCCD,
// so the patterns ending in CC and CE on either side of it leave the slot free. With codes in
// slots 0, 1, 2 and 4 the rental takes 3. In the case with odd values, slot 0 holds the code 1.3,
// slot 1 is one bit off and is taken, and slot 2 keeps its 2.0 because the search stops at the
// first match.
INSTANTIATE_TEST_SUITE_P(
    Slots, FirstFreeSlot,
    ::testing::Values(SlotCase{"EmptyStore", {}, 0},
                      SlotCase{"GapAfterThreeOccupied", {{0, 1.1f}, {1, 1.4f}, {2, 1.2f}, {4, 1.3f}}, 3},
                      SlotCase{"TwoIsNoCode", {{0, 2.0f}}, 0}, SlotCase{"OneIsNoCode", {{0, 1.0f}}, 0},
                      SlotCase{"MinusOnePointOneIsNoCode", {{0, -1.1f}}, 0},
                      SlotCase{"OneBitAbove1_1IsNoCode", {{0, bits(0x3F8CCCCE)}}, 0},
                      SlotCase{"OneBitBelow1_1IsNoCode", {{0, bits(0x3F8CCCCC)}}, 0},
                      SlotCase{"OddValuesAfterAnOccupiedSlot", {{0, 1.3f}, {1, bits(0x3F8CCCCE)}, {2, 2.0f}}, 1},
                      SlotCase{"OnlyTheLastFree",
                               {{0, 1.1f},
                                {1, 1.1f},
                                {2, 1.1f},
                                {3, 1.1f},
                                {4, 1.2f},
                                {5, 1.2f},
                                {6, 1.2f},
                                {7, 1.2f},
                                {8, 1.3f},
                                {9, 1.3f},
                                {10, 1.3f},
                                {11, 1.3f},
                                {12, 1.4f},
                                {13, 1.4f},
                                {14, 1.4f}},
                               15}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// One tier's expected row, written out literally instead of read from state::kTiers, so that a
// wrong entry in that table fails here. The key numbers run 1, 2, 5, 9 for R1 to R4 and can't be
// derived from the label.
struct TierCase {
  const char* handler;
  std::uint32_t code_bits;
  const char* count_key;
  const char* flag_key;
  const char* card;
  const char* message;
  friend void PrintTo(const TierCase& c, std::ostream* os) { *os << c.handler; }
};

class RentalOfTier : public ::testing::TestWithParam<TierCase> {};

TEST_P(RentalOfTier, WritesItsOwnRowAndReceipt) {
  const TierCase& c = GetParam();
  ShopScreen s;
  // Starting from 2 tells adding one apart from setting the count to 1.
  s.f.prefs.set_float(c.count_key, 2.0f);
  s.f.prefs.set_string("email", "ann@example.com");
  s.f.prefs.set_string("name", "Ann Lee");
  s.object("Success").hide();
  s.f.step();
  s.purchase(c.handler);

  // The store starts without occupied slots, so the rental goes to the first one, whose key is
  // zan1.
  EXPECT_EQ(bits_of(s.f.prefs.get_float("zan1")), c.code_bits);
  EXPECT_EQ(s.f.prefs.get_float(c.count_key), 3.0f);
  EXPECT_EQ(s.f.prefs.get_string(c.flag_key), "ON");
  for (const char* other : {"miner1", "miner2", "miner5", "miner9"}) {
    if (std::string_view(other) == c.count_key) continue;
    // A null result means the key was never written, which is stricter than reading a count of 0.
    EXPECT_EQ(s.f.prefs.find(other), nullptr) << other;
  }
  EXPECT_EQ(s.f.runtime->scene().count(c.card), 1u);
  EXPECT_EQ(s.text("paymentD"), "Success at Dec 23, 2026 14:07");
  EXPECT_EQ(s.text("paymentE"), std::string(c.message) + "ann@example.com with name Ann Lee");
  // Only the prefix is checked here; the digits depend on the random draws, which the receipt
  // tests follow.
  EXPECT_TRUE(s.text("paymentF").starts_with("GXM"));
  EXPECT_TRUE(s.shown("Success"));
  EXPECT_EQ(s.f.prefs.save_count(), 1);
  // With a single save, the code can be in the saved copy only if the slot was written before it;
  // saving first would leave it in memory alone.
  EXPECT_EQ(bits_of(std::get<float>(*s.f.prefs.find_saved("zan1"))), c.code_bits) << "saved after every write";
}

INSTANTIATE_TEST_SUITE_P(
    Tiers, RentalOfTier,
    ::testing::Values(TierCase{"OnPurchaseCompleteVantorR1", 0x3F8CCCCD, "miner1", "m1on", "kelbm1miner(Clone)",
                               "QZT Miner R1 has been rent by your account with Google ID: "},
                      TierCase{"OnPurchaseCompleteVantorR2", 0x3F99999A, "miner2", "m2on", "kelbm2miner(Clone)",
                               "QZT Miner R2 has been rent by your account with Google ID: "},
                      TierCase{"OnPurchaseCompleteVantorR3", 0x3FA66666, "miner5", "m5on", "kelbm5miner(Clone)",
                               "QZT Miner R3 has been rent by your account with Google ID: "},
                      TierCase{"OnPurchaseCompleteVantorR4", 0x3FB33333, "miner9", "m9on", "kelbm9miner(Clone)",
                               "QZT Miner R4 has been rent by your account with Google ID: "}),
    [](const auto& param_info) { return std::string(param_info.param.handler); });

TEST(Rental, AnR4AfterThreeR1sTakesTheFourthSlotAndCountsSeparately) {
  ShopScreen s;
  s.f.step();
  // These fill indexes 0 to 2, so the R4 below lands at index 3, which is zan4.
  for (int i = 0; i < 3; ++i) s.purchase("OnPurchaseCompleteVantorR1");
  s.purchase("OnPurchaseCompleteVantorR4");
  EXPECT_EQ(bits_of(s.f.prefs.get_float("zan4")), 0x3FB33333u);
  EXPECT_EQ(s.f.prefs.get_float("miner9"), 1.0f);
  EXPECT_EQ(s.f.prefs.get_float("miner1"), 3.0f);
  // Three equal names in the scene mean three separate objects, so a card can't be identified by
  // its name alone.
  EXPECT_EQ(s.f.runtime->scene().count("kelbm1miner(Clone)"), 3u);
  EXPECT_NE(s.shop().card_registry()[0], s.shop().card_registry()[1]) << "each rental registers its own card";
}

TEST(Rental, WithNoProfileTheMessageEndsWithWithName) {
  ShopScreen s;
  s.f.step();
  s.purchase("OnPurchaseCompleteVantorR1");
  // The two spaces after the colon are intended: one ends the tier's message, the other begins the
  // part before the name, and the missing e-mail address between them reads as empty.
  EXPECT_EQ(s.text("paymentE"), "QZT Miner R1 has been rent by your account with Google ID:  with name ");
  s.purchase("OnPurchaseComplete3COIN");
  EXPECT_EQ(s.text("paymentE"), "3 QZT has been sent to your account with Google ID:  with name ");
}

// Paid and not granted: nothing changes, as ever; the one log line is what is left of it.
TEST(Rental, WithAllSlotsOccupiedARentalChangesNothingAndLogsOneLine) {
  ShopScreen s;
  s.fill_all_slots();
  // Stores the filled slots and brings the save count to 1, the number the check below expects to
  // find unchanged.
  s.f.prefs.save();
  s.object("Success").hide();
  s.f.step();
  for (const char* label : {"paymentD", "paymentE", "paymentF"}) s.object(label).set_text("earlier receipt");
  const auto pair = s.shop().receipt_pair();
  // Remembers where the log ends, so that only lines added by the four rentals are compared.
  const std::size_t lines = s.log().size();

  for (const char* handler : {"OnPurchaseCompleteVantorR1", "OnPurchaseCompleteVantorR2", "OnPurchaseCompleteVantorR3",
                              "OnPurchaseCompleteVantorR4"})
    s.purchase(handler);

  // Comparing the whole tail fixes the number and order of the lines too, so any further message
  // from a refused rental fails the test.
  EXPECT_EQ(std::vector<std::string>(s.log().begin() + static_cast<std::ptrdiff_t>(lines), s.log().end()),
            (std::vector<std::string>{"All 16 miner slots are rented; the rental of R1 was not granted.",
                                      "All 16 miner slots are rented; the rental of R2 was not granted.",
                                      "All 16 miner slots are rented; the rental of R3 was not granted.",
                                      "All 16 miner slots are rented; the rental of R4 was not granted."}));
  EXPECT_EQ(s.f.prefs.save_count(), 1) << "only the test's own save";
  // The refusal has to come before the tier's count and flag are written, otherwise one of these
  // keys would exist.
  for (const char* key : {"miner1", "miner2", "miner5", "miner9", "m1on", "m2on", "m5on", "m9on"})
    EXPECT_EQ(s.f.prefs.find(key), nullptr) << key;
  // Slots are filled with the tiers in turn, so slot 5 must still hold the code of kTiers[1].
  for (int i = 0; i < state::kSlotCount; ++i)
    EXPECT_EQ(s.f.prefs.get_float(state::kSlotKeys[static_cast<std::size_t>(i)]),
              state::kTiers[static_cast<std::size_t>(i % 4)].slot_code());
  for (const char* label : {"paymentD", "paymentE", "paymentF"}) EXPECT_EQ(s.text(label), "earlier receipt");
  EXPECT_EQ(s.shop().receipt_pair(), pair) << "no countdown drew";
  EXPECT_FALSE(s.shown("Success"));
  for (const state::Tier& tier : state::kTiers) EXPECT_EQ(s.f.runtime->scene().count(tier.card_name), 0u);
  // Runs past the three seconds of a countdown, so one started by a refused rental would have left
  // its lines.
  s.f.run_until(4);
  EXPECT_TRUE(s.countdown_lines().empty());
}

}  // namespace
}  // namespace app
