// Coin top-ups: the amount, the receipt, the save.
#include <gtest/gtest.h>

#include "shop/shop_screen_fixture.h"

namespace app {
namespace {

using testing::ShopScreen;

struct TopUpCase {
  const char* handler;
  float amount;
  const char* message;
  friend void PrintTo(const TopUpCase& c, std::ostream* os) { *os << c.handler; }
};

class TopUp : public ::testing::TestWithParam<TopUpCase> {};

TEST_P(TopUp, AddsItsAmountFillsTheReceiptAndSaves) {
  const TopUpCase& c = GetParam();
  ShopScreen s;
  s.f.prefs.set_string("email", "ann@example.com");
  s.f.prefs.set_string("name", "Ann Lee");
  s.f.step();
  s.purchase(c.handler);
  EXPECT_EQ(s.f.prefs.get_float("balbit"), c.amount) << "an empty store's balance reads as 0";
  s.purchase(c.handler);
  EXPECT_EQ(s.f.prefs.get_float("balbit"), c.amount + c.amount) << "read, add, write back";
  ASSERT_NE(s.f.prefs.find_saved("balbit"), nullptr);
  EXPECT_EQ(std::get<float>(*s.f.prefs.find_saved("balbit")), c.amount + c.amount);
  EXPECT_EQ(s.f.prefs.save_count(), 2);
  EXPECT_EQ(s.text("paymentD"), "Success at Dec 23, 2026 14:07");
  EXPECT_EQ(s.text("paymentE"), std::string(c.message) + "ann@example.com with name Ann Lee");
  EXPECT_TRUE(s.text("paymentF").starts_with("GXC"));
  EXPECT_EQ(s.text("paymentF").size(), 21u);
  EXPECT_EQ(s.f.prefs.find("zan1"), nullptr) << "a top-up takes no slot";
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, TopUp,
    ::testing::Values(
        TopUpCase{"OnPurchaseComplete1COIN", 1, "1 QZT has been sent to your account with Google ID: "},
        TopUpCase{"OnPurchaseComplete2COIN", 2, "2 QZT has been sent to your account with Google ID: "},
        TopUpCase{"OnPurchaseComplete3COIN", 3, "3 QZT has been sent to your account with Google ID: "},
        TopUpCase{"OnPurchaseComplete5COIN", 5, "5 QZT has been sent to your account with Google ID: "},
        TopUpCase{"OnPurchaseComplete10COIN", 10, "10 QZT has been sent to your account with Google ID: "},
        TopUpCase{"OnPurchaseComplete25COIN", 25, "25 QZT has been sent to your account with Google ID: "},
        TopUpCase{"OnPurchaseComplete50COIN", 50, "50 QZT has been sent to your account with Google ID: "}),
    [](const auto& param_info) { return std::string(param_info.param.handler); });

TEST(TopUp, AddsInThirtyTwoBitArithmetic) {
  ShopScreen s;
  s.f.prefs.set_float("balbit", 0.1f);
  s.f.step();
  s.purchase("OnPurchaseComplete3COIN");
  EXPECT_EQ(s.f.prefs.get_float("balbit"), 0.1f + 3.0f);
}

}  // namespace
}  // namespace app
