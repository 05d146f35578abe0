// The card registry that the app's first shop start-up fills from the main screen's cards.
#include <gtest/gtest.h>

#include "shop/shop_screen_fixture.h"

namespace app {
namespace {

using testing::mirror_random;
using testing::receipt_draw;
using testing::ShopScreen;

// Stands in for the main screen: its start-up creates two R1 cards and no R4 card.
class CardMaker : public platform::Component {
 public:
  static const platform::ComponentClass& component_class() {
    static const platform::ComponentClass c = platform::ClassBuilder<CardMaker>("CardMaker").build();
    return c;
  }
  // Each call to instantiate makes a separate clone of the template, and the clones are found
  // under the template's name with "(Clone)" added. The cards therefore exist only once this
  // start-up has run.
  void start() override {
    platform::ObjectRef r1 = rt().scene().find("kelbm1miner");
    rt().scene().instantiate(r1, {});
    rt().scene().instantiate(r1, {});
  }
};

// Says which of the two components joins the runtime first. Both start in the same frame in the
// order they were added, so this decides whether the shop's start-up finds any cards.
enum class Order { CardsFirst, ShopFirst };
// GoogleTest finds this overload by argument-dependent lookup. Its text also becomes the suffix of
// the test names below, so it may hold only letters and digits.
void PrintTo(Order order, std::ostream* os) { *os << (order == Order::CardsFirst ? "CardsFirst" : "ShopFirst"); }

// Exactly one of the two conditions holds, so the shop is added once, either before or after the
// card maker.
void add_in_order(ShopScreen& s, Order order) {
  if (order == Order::ShopFirst) s.add_shop();
  s.f.runtime->add_component(CardMaker::component_class(), s.canvas);
  if (order == Order::CardsFirst) s.add_shop();
}

// Must run before the first step, because the shop reads the slots in its start-up. 1.1 is the
// slot code of tier R1 and 1.4 that of R4.
void store_three_slots(ShopScreen& s) {
  s.set_slot(0, 1.1f);
  s.set_slot(1, 1.1f);
  s.set_slot(2, 1.4f);  // no R4 card on the screen
}

class CardRegistry : public ::testing::TestWithParam<Order> {};

TEST_P(CardRegistry, HoldsTheCardsFoundAtTheFirstStartUpOnly) {
  ShopScreen s(ShopScreen::Build::ObjectsOnly);
  store_three_slots(s);
  add_in_order(s, GetParam());
  s.f.step();
  // Two clones share this name and the lookup gives one of them, the same one that the shop's own
  // lookup got.
  const platform::ObjectRef first_r1 = s.f.runtime->scene().find("kelbm1miner(Clone)");
  ASSERT_TRUE(first_r1.alive());
  // A reference and not a copy, so the checks after the later steps see the registry as it is
  // then.
  const auto& registry = s.shop().card_registry();
  if (GetParam() == Order::CardsFirst) {
    EXPECT_EQ(registry[0], first_r1);
    EXPECT_EQ(registry[1], first_r1) << "a find by name yields one card for all slots of the tier";
  } else {
    EXPECT_TRUE(registry[0].empty()) << "the cards did not exist yet";
    EXPECT_TRUE(registry[1].empty());
  }
  // Slot 2 holds a code but its tier has no card to find; the slots after it hold no code.
  for (std::size_t i = 2; i < registry.size(); ++i) EXPECT_TRUE(registry[i].empty()) << i;
  EXPECT_TRUE(s.shop().filled_card_registry());
  s.f.step(5);
  if (GetParam() == Order::ShopFirst) {
    EXPECT_TRUE(registry[0].empty()) << "not filled again later";
  }
}

INSTANTIATE_TEST_SUITE_P(StartOrder, CardRegistry, ::testing::Values(Order::CardsFirst, Order::ShopFirst),
                         [](const auto& param_info) { return ::testing::PrintToString(param_info.param); });

TEST(CardRegistry, OnAnEmptyStoreStaysEmptyAndTheFirstPairIsDrawn) {
  ShopScreen s;
  s.f.step();
  for (const platform::ObjectRef& card : s.shop().card_registry()) EXPECT_TRUE(card.empty());
  EXPECT_TRUE(s.shop().filled_card_registry());
  platform::Random mirror = mirror_random();
  // Drawn in a statement of its own because the evaluation order of function arguments is
  // unspecified; two draws inside make_pair could come out swapped.
  const std::int32_t a = receipt_draw(mirror);
  EXPECT_EQ(s.shop().receipt_pair(), std::make_pair(a, receipt_draw(mirror)));
}

// The second controller's start-up sees the first one's flag and skips the registry, but it still
// draws a pair from the same random stream.
TEST(CardRegistry, ASecondShopControllerOfTheAppDrawsItsOwnPairAndLeavesItsRegistryEmpty) {
  ShopScreen s(ShopScreen::Build::ObjectsOnly);
  store_three_slots(s);
  add_in_order(s, Order::CardsFirst);
  s.f.step();
  Purchasescript& first = s.shop();
  ASSERT_TRUE(first.card_registry()[0].alive());

  Purchasescript& second = s.add_shop();  // starts in the next frame
  s.f.step();
  EXPECT_TRUE(first.filled_card_registry());
  EXPECT_FALSE(second.filled_card_registry());
  for (const platform::ObjectRef& card : second.card_registry()) EXPECT_TRUE(card.empty());
  platform::Random mirror = mirror_random();
  for (int i = 0; i < 2; ++i) receipt_draw(mirror);  // the first controller's pair
  const std::int32_t a = receipt_draw(mirror);
  EXPECT_EQ(second.receipt_pair(), std::make_pair(a, receipt_draw(mirror)));
}

TEST(CardRegistry, ARestartedAppFillsItAgain) {
  ShopScreen s(ShopScreen::Build::ObjectsOnly);
  store_three_slots(s);
  // The slots must be in the saved store, since values that were only set do not outlive the
  // restart. The flag is a field of the component, so the new process begins without it.
  ASSERT_EQ(s.f.prefs.save(), platform::SaveResult::Saved);
  add_in_order(s, Order::CardsFirst);
  s.f.step();

  s.restart_process();
  add_in_order(s, Order::CardsFirst);
  s.f.step();
  EXPECT_TRUE(s.shop().filled_card_registry());
  EXPECT_EQ(s.shop().card_registry()[0], s.f.runtime->scene().find("kelbm1miner(Clone)"));
}

// Slots 0 to 2 are taken, so the R3 rental lands in index 3 and puts its new clone there, while
// element 0 keeps the card found at start-up.
TEST(CardRegistry, ARentalOverwritesTheElementOfTheSlotItTakes) {
  ShopScreen s(ShopScreen::Build::ObjectsOnly);
  store_three_slots(s);
  add_in_order(s, Order::CardsFirst);
  s.f.step();
  s.purchase("OnPurchaseCompleteVantorR3");
  EXPECT_EQ(s.shop().card_registry()[3].name(), "kelbm5miner(Clone)");
  EXPECT_EQ(s.shop().card_registry()[0], s.f.runtime->scene().find("kelbm1miner(Clone)"));
}

}  // namespace
}  // namespace app
