// The rental buttons are offered only while a slot is free.
#include <gtest/gtest.h>

#include "shop/shop_screen_fixture.h"

namespace app {
namespace {

using testing::ShopScreen;

const std::vector<std::string> kRentalButtons{"RentR1", "RentR2", "RentR3", "RentR4"};

// The label must be the exact opposite of the buttons, so a state that shows both or neither
// fails.
void expect_offered(ShopScreen& s, bool offered) {
  for (const std::string& b : kRentalButtons) EXPECT_EQ(s.shown(b), offered) << b;
  EXPECT_EQ(s.shown("AllRented"), !offered);
}

struct OfferCase {
  const char* name;
  bool fill_all;
  int free_slot;     // -1: none made free
  float free_value;  // what the free slot holds
  bool offered;
  friend void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }
};

class Offer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(Offer, ShowsTheButtonsOrTheAllRentedLabel) {
  const OfferCase& c = GetParam();
  ShopScreen s;
  if (c.fill_all) s.fill_all_slots();
  // Must follow the filling, which would otherwise overwrite the slot made free here.
  if (c.free_slot >= 0) s.set_slot(c.free_slot, c.free_value);
  s.add_rental_offer();
  s.f.step();
  expect_offered(s, c.offered);
}

// The last case puts 2.0 into slot 7 of a full store: that is no tier's code, so the slot counts
// as free and the buttons stay.
INSTANTIATE_TEST_SUITE_P(Slots, Offer,
                         ::testing::Values(OfferCase{"EmptyStore", false, -1, 0, true},
                                           OfferCase{"AllRented", true, -1, 0, false},
                                           OfferCase{"LastSlotFree", true, 15, 0, true},
                                           OfferCase{"SlotWithNoCode", true, 7, 2.0f, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RentalOffer, WithdrawsTheButtonsInTheFrameAfterTheLastSlotIsTaken) {
  ShopScreen s;
  s.fill_all_slots();
  s.set_slot(15, 0);
  s.add_rental_offer();
  s.f.step();
  expect_offered(s, true);
  // Takes slot 15, the last free one. The buttons follow only when update() next runs, hence the
  // extra step before the check.
  s.purchase("OnPurchaseCompleteVantorR4");
  s.f.step();
  expect_offered(s, false);
}

TEST(RentalOffer, TouchesTheObjectsOnlyWhenTheAnswerChanges) {
  ShopScreen s;
  s.add_rental_offer();
  s.f.step();
  // Serves as a probe: if update() set the objects in unchanged frames too, the button would
  // reappear within the three steps that follow.
  s.object("RentR2").hide();  // someone else's change while the answer stays
  s.f.step(3);
  EXPECT_FALSE(s.shown("RentR2"));
  // Flips the answer from free to full, which makes update() touch all five objects again.
  s.fill_all_slots();
  s.f.step();
  expect_offered(s, false);
}

TEST(RentalOffer, AnUnwiredButtonIsLoggedOncePerChangeNotEveryFrame) {
  ShopScreen s;
  RentalOffer& offer = s.add_rental_offer();
  // An empty reference stands for a field the screen never wired; the label gives the log line its
  // field name.
  offer.rentR3 = platform::ObjectRef{};
  offer.rentR3.set_label("rentR3");
  // Ten frames with the same answer contain one change, the one from nothing shown to offered in
  // the first frame, so one line is expected.
  s.f.step(10);
  EXPECT_EQ(std::count(s.log().begin(), s.log().end(), "RentalOffer.Update: missing object: rentR3 is not set"), 1);
}

}  // namespace
}  // namespace app
