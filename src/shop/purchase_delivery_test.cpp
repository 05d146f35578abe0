// The shop behind the purchase service: a paid purchase reaches its handler exactly once, across
// a kill of the app between the purchase's record and the grant's save.
#include <gtest/gtest.h>

#include "platform/purchasing/pending_purchases.h"
#include "platform/purchasing/simulated_purchase_service.h"
#include "shop/shop_screen_fixture.h"

namespace app {
namespace {

using testing::ShopScreen;

class ShopPurchases : public ::testing::Test {
 protected:
  void SetUp() override { load(); }
  void TearDown() override { service.reset(); }

  // The screen file's part: the shop, purchase buttons bound to its handlers, the catalogue.
  void load() {
    s.add_shop();
    bind(s.objects.at("RentR2"), "rent_r2", "OnPurchaseCompleteVantorR2");
    bind(s.create("Coins5", platform::ObjectKind::PurchaseButton, s.objects.at("BuyCoin")), "coins_5",
         "OnPurchaseComplete5COIN");
    service = std::make_unique<platform::SimulatedPurchaseService>(
        *s.f.runtime, s.f.prefs,
        std::vector<platform::Product>{{"rent_r2", "Miner R2 rental", "$9.99"}, {"coins_5", "5 QZT", "$4.99"}});
  }
  void bind(std::uint32_t button, std::string product, std::string handler) {
    s.f.runtime->scene().at(button).purchase = {std::move(product), s.shop_index, std::move(handler),
                                                "OnPurchaseFailure"};
  }
  // Killed and started again on the same store, as the shell starts: screen, service, redelivery.
  void restart() {
    service.reset();
    s.restart_process();
    load();
    service->redeliver_pending();
  }

  ShopScreen s{ShopScreen::Build::ObjectsOnly};
  std::unique_ptr<platform::SimulatedPurchaseService> service;
};

TEST_F(ShopPurchases, AKillBeforeTheGrantsSaveGrantsTheRentalExactlyOnceAtTheNextStart) {
  s.f.step();
  ASSERT_TRUE(service->complete("rent_r2"));
  restart();
  s.f.step();  // start-ups: the receipt pair is drawn
  const auto pair = s.shop().receipt_pair();
  s.f.step(5);
  EXPECT_EQ(s.f.prefs.get_float("zan1"), 1.2f);
  EXPECT_EQ(s.f.prefs.get_float("zan2"), 0.0f);
  EXPECT_EQ(s.f.prefs.get_float("miner2"), 1.0f);
  EXPECT_EQ(s.text("paymentF"), "GXM" + std::to_string(pair.first) + std::to_string(pair.second))
      << "delivered after the start-up drew the pair";

  restart();
  s.f.step(5);
  EXPECT_EQ(s.f.prefs.get_float("miner2"), 1.0f) << "not granted a second time";
  EXPECT_EQ(s.f.prefs.get_float("zan2"), 0.0f);
}

TEST_F(ShopPurchases, AKillAfterTheGrantsSaveDoesNotGrantAgain) {
  s.f.step();
  ASSERT_TRUE(service->complete("coins_5"));
  s.f.step();
  EXPECT_EQ(s.f.prefs.get_float("balbit"), 5.0f);
  restart();
  s.f.step(5);
  EXPECT_EQ(s.f.prefs.get_float("balbit"), 5.0f);
}

TEST_F(ShopPurchases, AFailedPurchaseIsLoggedAndRecordsNothing) {
  s.f.step();
  ASSERT_TRUE(service->fail("coins_5", platform::FailureReason::UserCancelled));
  s.f.step();
  EXPECT_EQ(s.log().back(), "Purchase of product coins_5 failed due to UserCancelled");
  EXPECT_EQ(s.f.prefs.find(platform::kPendingPurchasesKey), nullptr);
  EXPECT_EQ(s.f.prefs.save_count(), 0);
}

// Known and accepted: a rental that grants nothing does not save, so its mark waits for the
// next save; a kill first brings it back once more, and it grants nothing once more.
TEST_F(ShopPurchases, ARentalWithNoFreeSlotIsOnlyLoggedAgainWhenRedelivered) {
  s.fill_all_slots();
  s.f.prefs.save();
  s.f.step();
  ASSERT_TRUE(service->complete("rent_r2"));
  s.f.step();
  const std::string line = "All 16 miner slots are rented; the rental of R2 was not granted.";
  EXPECT_EQ(std::count(s.log().begin(), s.log().end(), line), 1);
  restart();
  s.f.step(3);
  EXPECT_EQ(std::count(s.log().begin(), s.log().end(), line), 2);
  EXPECT_EQ(s.f.prefs.find("miner2"), nullptr);
}

}  // namespace
}  // namespace app
