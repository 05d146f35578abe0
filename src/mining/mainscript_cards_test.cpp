// Start-up and LoadGame: the balance it shows and the miner cards it creates.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "mining/main_screen_fixture.h"

namespace app {
namespace {

using testing::kR1;
using testing::kR2;
using testing::kR3;
using testing::kR4;
using testing::MainScreen;

// `element` counts from 0, so slot 5 is element 4. The defaulted comparison lets whole vectors be
// checked at once.
struct Card {
  std::size_t element;
  std::string name;
  friend bool operator==(const Card&, const Card&) = default;
};

// The cards held by `card`, in the order they were created.
std::vector<Card> cards_by_creation(Mainscript& script) {
  std::vector<std::pair<std::uint32_t, Card>> held;
  for (std::size_t k = 0; k < script.cards().size(); ++k) {
    const platform::ObjectRef& c = script.cards()[k];
    // Elements without a living card are passed over, so the result lists only cards still in the
    // scene.
    if (c.alive()) held.push_back({c.index(), {k, c.name()}});
  }
  // Sorting by scene index relies on a later card having a higher index. Element order could not
  // show this: an R4 in slot 1 is created after an R1 in slot 2.
  std::sort(held.begin(), held.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<Card> out;
  out.reserve(held.size());
  for (auto& [index, card] : held) out.push_back(card);
  return out;
}

// `slots` numbers slots from 1, as set_slot does, while `created` holds elements numbered from 0.
struct CardsCase {
  const char* what;
  std::vector<std::pair<int, float>> slots;
  std::vector<Card> created;
};

// In the last case the R1 pass takes slots 2 and 6, the R2 pass slots 4 and 16, then come R3 in
// slot 5 and R4 in slot 1. Slot 3 holds 1.25, which equals no tier's code, and gets no card.
TEST(MainscriptCards, LoadGameCreatesTierByTierInSlotOrder) {
  // The next float above kR1. It must give no card, which pins the slot comparison to exact
  // equality.
  const float one_bit_from_r1 = std::bit_cast<float>(0x3F8CCCCEu);
  for (const CardsCase& c : std::vector<CardsCase>{
           {"empty store", {}, {}},
           {"one R3 slot", {{5, kR3}}, {{4, "kelbm5miner(Clone)"}}},
           {"R1 before R4", {{1, kR4}, {2, kR1}}, {{1, "kelbm1miner(Clone)"}, {0, "kelbm9miner(Clone)"}}},
           {"no code, no card", {{3, 1.25f}, {4, one_bit_from_r1}}, {}},
           {"every tier",
            {{1, kR4}, {2, kR1}, {3, 1.25f}, {4, kR2}, {5, kR3}, {6, kR1}, {16, kR2}},
            {{1, "kelbm1miner(Clone)"},
             {5, "kelbm1miner(Clone)"},
             {3, "kelbm2miner(Clone)"},
             {15, "kelbm2miner(Clone)"},
             {4, "kelbm5miner(Clone)"},
             {0, "kelbm9miner(Clone)"}}},
       }) {
    SCOPED_TRACE(c.what);
    MainScreen s;
    for (auto [k, code] : c.slots) s.set_slot(k, code);
    // One step covers start(), and with it LoadGame, as well as the first refresh, which removes
    // cards only from slots holding 0.
    s.step();
    EXPECT_EQ(cards_by_creation(s.script()), c.created);
    std::size_t held = 0;
    for (const platform::ObjectRef& card : s.script().cards()) held += card.empty() ? 0 : 1;
    EXPECT_EQ(held, c.created.size()) << "the other elements stay empty";
  }
}

TEST(MainscriptCards, ACardIsAShownCloneBesideItsTemplateAtTheHiddenPosition) {
  MainScreen s;
  s.set_slot(5, kR3);
  s.step();
  const platform::ObjectRef card = s.script().cards()[4];
  ASSERT_TRUE(card.alive());
  const platform::ObjectRef templ = s.scene().find("kelbm5miner");
  EXPECT_EQ(card.get().parent, templ.get().parent) << "in the card area";
  EXPECT_EQ(card.get().kind, platform::ObjectKind::Panel);
  EXPECT_TRUE(card.shown());
  EXPECT_EQ(card.world_position(), (platform::Vec3{-999, -999, -999}));
  ASSERT_EQ(card.get().children.size(), 1u);
  // The fixture gave the template's child label the template's name as text, so finding it under
  // the card proves the child was copied too.
  EXPECT_EQ(s.scene().at(card.get().children[0]).text, "kelbm5miner") << "a deep clone";
}

TEST(MainscriptCards, SecondRunReplacesSlotTwosCardOnlyAndLeavesTheOthers) {
  MainScreen s;
  s.set_slot(2, kR2);
  s.set_slot(7, kR1);
  s.step();
  // The handles are copied because LoadGame overwrites the elements; without the copies the first
  // run's cards could not be checked afterwards.
  const platform::ObjectRef first2 = s.script().cards()[1];
  const platform::ObjectRef first7 = s.script().cards()[6];
  ASSERT_TRUE(first2.alive());
  ASSERT_TRUE(first7.alive());

  // Run by its name in the class table and without a frame step, so no refresh comes between the
  // two looks at the cards.
  s.f.runtime->call_operation(s.script(), "LoadGame");

  EXPECT_FALSE(first2.alive()) << "element 1's card is removed first";
  const platform::ObjectRef second2 = s.script().cards()[1];
  EXPECT_TRUE(second2.alive());
  EXPECT_EQ(second2.name(), "kelbm2miner(Clone)");
  EXPECT_EQ(s.scene().count("kelbm2miner(Clone)"), 1u);

  EXPECT_TRUE(first7.alive()) << "slot 7's earlier card stays on the screen";
  EXPECT_EQ(s.scene().count("kelbm1miner(Clone)"), 2u);
  const platform::ObjectRef second7 = s.script().cards()[6];
  EXPECT_TRUE(second7.alive());
  EXPECT_GT(second7.index(), first7.index()) << "element 6 holds the newer card";
  // A finished fetch would write a line as well, but nothing here answers the requests.
  EXPECT_TRUE(s.log().empty());
}

struct LoadGameBalanceCase {
  float stored;
  const char* shown;
  double score;
};

// LoadGame shows the 64-bit rounded value (up to 15 digits); the refresh later shows the float.
TEST(MainscriptCards, LoadGameShowsTheRoundedBalanceIn64Bits) {
  // 0.123456 rounds up at the fifth decimal and 2.000004 drops back to 2. 1234567.875 fits a float
  // exactly but needs ten digits, so a text cut to 32-bit precision would fail.
  for (const LoadGameBalanceCase& c : std::vector<LoadGameBalanceCase>{
           {0.0f, "0 QZT", 0.0},
           {0.123456f, "0.12346 QZT", 0.12346},
           {2.000004f, "2 QZT", 2.0},
           {1234567.875f, "1234567.875 QZT", 1234567.875},
       }) {
    MainScreen s;
    s.set_float("balbit", c.stored);
    // Called directly, with no frame run: the refresh would fill balance2 and write the rounded
    // balance back, and the last two checks would fail.
    s.script().LoadGame();
    EXPECT_EQ(s.text("balance1"), c.shown);
    EXPECT_EQ(s.script().current_score(), c.score);
    EXPECT_EQ(s.text("balance2"), MainScreen::initial_text("balance2")) << "not touched";
    EXPECT_EQ(s.balance(), c.stored) << "LoadGame writes nothing";
  }
}

// The tier order decides what survives: slot 1's R1 card is made in the first pass, and slot 2's
// R4 throws in the last. The exception leaves start() before it asks for the repeating tick.
TEST(MainscriptCards, StartUpStopsWhereLoadGameMissesATemplate) {
  MainScreen s({.left_out = {"kelbm9miner"}});
  s.set_slot(1, kR1);
  s.set_slot(2, kR4);
  s.step();
  // The unwired field can be named because the constructor labels each reference with its field
  // name.
  EXPECT_EQ(s.log(), std::vector<std::string>{"Mainscript.Start: missing object: kelbm9miner is not set"});
  EXPECT_EQ(s.f.http.sent().size(), 5u) << "the fetches were started before LoadGame";
  EXPECT_TRUE(s.script().cards()[0].alive()) << "the R1 card came before the failure";
  // Long enough for several ticks, in which the R1 in slot 1 would have raised the balance above
  // 0.
  s.f.run_until(3);
  EXPECT_EQ(s.balance(), 0.0f) << "the tick was never asked for";
  EXPECT_EQ(s.text("balance1"), "0 QZT") << "the refresh runs on";
}

}  // namespace
}  // namespace app
