// The receipt pair, its draws and the failed purchase, which touches neither.
#include <gtest/gtest.h>

#include "shop/shop_screen_fixture.h"

namespace app {
namespace {

using testing::mirror_random;
using testing::receipt_draw;
using testing::ShopScreen;
using Pair = std::pair<std::int32_t, std::int32_t>;

// Joins the halves first then second with nothing between them, as the tail of a receipt number is
// expected to look.
std::string digits(const Pair& p) { return std::to_string(p.first) + std::to_string(p.second); }

TEST(ReceiptPair, ARentalShowsThePairDrawnBeforeItAndATopUpItsOwn) {
  ShopScreen s;
  // Expected to yield the same values as the screen's own generator, so each draw of the shop
  // needs one receipt_draw here, taken in the same order.
  platform::Random mirror = mirror_random();
  s.f.step();
  // Braces evaluate their elements left to right, so the earlier draw lands in the first half; a
  // call with parentheses would leave that order open.
  const Pair at_start{receipt_draw(mirror), receipt_draw(mirror)};
  ASSERT_EQ(s.shop().receipt_pair(), at_start);

  s.purchase("OnPurchaseCompleteVantorR1");
  EXPECT_EQ(s.text("paymentF"), "GXM" + digits(at_start));
  // Three letters of prefix leave eighteen digits for the two halves together.
  EXPECT_EQ(s.text("paymentF").size(), 21u);
  const Pair by_first_rental{receipt_draw(mirror), receipt_draw(mirror)};
  EXPECT_EQ(s.shop().receipt_pair(), by_first_rental);

  // Half a second is short of the countdown's next step, so the first rental's countdown is still
  // running when the second rental arrives.
  s.f.run_until(0.5);
  s.purchase("OnPurchaseCompleteVantorR2");
  EXPECT_EQ(s.text("paymentF"), "GXM" + digits(by_first_rental)) << "drawn by the first rental's countdown";
  // Taken from the mirror even though no receipt here shows it: leaving it out would shift
  // by_top_up one pair too early.
  const Pair by_second_rental{receipt_draw(mirror), receipt_draw(mirror)};

  s.f.run_until(1.0);
  s.purchase("OnPurchaseComplete10COIN");
  const Pair by_top_up{receipt_draw(mirror), receipt_draw(mirror)};
  EXPECT_EQ(s.text("paymentF"), "GXC" + digits(by_top_up));
  EXPECT_NE(s.text("paymentF"), "GXC" + digits(by_second_rental)) << "the pair on show before is not reused";
}

// NewRandomNumberC and D share one draw; C's redraw shows the rule for both.
TEST(ReceiptPair, ADrawEqualToTheLastIsDrawnExactlyOnceMore) {
  ShopScreen s;
  s.f.step();  // start-up draws x1, x2
  platform::Random mirror = mirror_random();
  const std::int32_t x1 = receipt_draw(mirror);
  const std::int32_t x2 = receipt_draw(mirror);
  const std::int32_t x3 = receipt_draw(mirror);
  const std::int32_t x4 = receipt_draw(mirror);
  const std::int32_t x5 = receipt_draw(mirror);
  // Confirms that the generator and the mirror agree before the rewind below relies on x1 being
  // the current first half.
  ASSERT_EQ(s.shop().receipt_pair(), (Pair{x1, x2}));

  // The rewound generator gives x1 again, which equals the current first half, so x2 replaces it.
  // The second half then gets x3, which differs from its predecessor x2 and is kept.
  s.f.random = mirror_random();  // the next draw repeats x1, the last value of the first number
  s.purchase("OnPurchaseComplete1COIN");
  EXPECT_EQ(s.shop().receipt_pair(), (Pair{x2, x3})) << "x1 redrawn as x2; x3 for the second number";
  EXPECT_EQ(s.text("paymentF"), "GXC" + std::to_string(x2) + std::to_string(x3));

  s.f.run_until(0.5);
  s.purchase("OnPurchaseComplete1COIN");
  // The rewound generator has handed out x1, x2 and x3, so x4 comes next. Had the second half been
  // redrawn too, this pair would start with x5.
  EXPECT_EQ(s.shop().receipt_pair(), (Pair{x4, x5})) << "three draws, not four, were used before";
}

struct ReasonCase {
  platform::FailureReason reason;
  const char* name;
  // GoogleTest finds this by argument lookup and prints the name in failure messages instead of
  // the raw bytes of the struct.
  friend void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }
};

class FailedPurchase : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(FailedPurchase, LogsOneLineWithTheReasonsNameAndChangesNothing) {
  ShopScreen s;
  // Hidden beforehand, so that the check at the end would notice the handler showing it.
  s.object("Success").hide();
  s.f.step();
  // Recognisable text, so that even a receipt rewritten with empty strings would show up as a
  // change.
  for (const char* label : {"paymentD", "paymentE", "paymentF"}) s.object(label).set_text("earlier receipt");
  const Pair pair = s.shop().receipt_pair();
  const std::size_t lines = s.log().size();
  const auto [reason, name] = GetParam();

  s.f.runtime->call_failure_handler(s.shop(), "OnPurchaseFailure", {"rent_r3", "Miner R3 rental", "$14.99"}, reason);

  ASSERT_EQ(s.log().size(), lines + 1);
  EXPECT_EQ(s.log().back(), std::string("Purchase of product rent_r3 failed due to ") + name);
  for (const char* label : {"paymentD", "paymentE", "paymentF"}) EXPECT_EQ(s.text(label), "earlier receipt");
  EXPECT_EQ(s.shop().receipt_pair(), pair);
  EXPECT_FALSE(s.shown("Success"));
  EXPECT_EQ(s.f.prefs.save_count(), 0);
  // Four seconds is longer than a whole countdown of three one-second steps, so one started by
  // mistake would have logged by now.
  s.f.run_until(4);
  EXPECT_TRUE(s.countdown_lines().empty());
}

using platform::FailureReason;
// The names also become test name suffixes, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EveryReason, FailedPurchase,
                         ::testing::Values(ReasonCase{FailureReason::PurchasingUnavailable, "PurchasingUnavailable"},
                                           ReasonCase{FailureReason::ExistingPurchasePending,
                                                      "ExistingPurchasePending"},
                                           ReasonCase{FailureReason::ProductUnavailable, "ProductUnavailable"},
                                           ReasonCase{FailureReason::SignatureInvalid, "SignatureInvalid"},
                                           ReasonCase{FailureReason::UserCancelled, "UserCancelled"},
                                           ReasonCase{FailureReason::PaymentDeclined, "PaymentDeclined"},
                                           ReasonCase{FailureReason::DuplicateTransaction, "DuplicateTransaction"},
                                           ReasonCase{FailureReason::Unknown, "Unknown"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace app
