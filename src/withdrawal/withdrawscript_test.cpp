#include "withdrawal/withdrawscript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "withdrawal/withdrawal_screen_fixture.h"

namespace app {
namespace {

using platform::testing::RuntimeFixture;
using testing::field;
using testing::FreshApp;
using testing::WithdrawalScreen;

// The receipt number that draws number `first` and `first + 1` of a fresh generator give.
std::string receipt_from_draws(int first, std::uint64_t seed = 42) {
  platform::Random random(seed);
  std::vector<std::int32_t> draws;
  draws.reserve(static_cast<std::size_t>(first) + 2);
  for (int i = 0; i < first + 2; ++i) draws.push_back(random.range(100000000, 999999999));
  return "RFX" + std::to_string(draws[static_cast<std::size_t>(first)]) +
         std::to_string(draws[static_cast<std::size_t>(first) + 1]);
}

class WithdrawalRequest : public ::testing::Test {
 protected:
  // No notice is pending yet, so this first frame's start() posts nothing.
  void SetUp() override {
    f.prefs.set_string(state::kWallet, "W-123");
    f.prefs.set_string(state::kTag, "77");
    f.step();  // start-up
  }
  void set_balance(float balance) { f.prefs.set_float(state::kBalance, balance); }
  float balance() const { return f.prefs.get_float(state::kBalance); }

  // Declared before the screen, whose initializer needs the runtime: members are built in the
  // order of declaration.
  RuntimeFixture f;
  WithdrawalScreen screen{*f.runtime};
};

TEST(WithdrawalRequestCases, AmountsBelowTheMinimumAreRefusedAndChangeNothing) {
  // Text that does not parse counts as 0. 2147483648 is one past the largest 32-bit integer, and
  // "1,000" and "0x10" would pass the minimum if read as 1000 and 16.
  for (const char* typed : {"9", "abc", "1.5", "", "-20", "1,000", "2147483648", "0x10"}) {
    SCOPED_TRACE(std::string("amount \"") + typed + "\"");
    FreshApp run(5000.0f);
    auto& [fresh, s] = run;
    fresh.prefs.save();
    s.withdraw(fresh, typed);

    EXPECT_EQ(s.error.text(), "Failed, Minimum withdrawal is 10 QZT.");
    EXPECT_EQ(fresh.prefs.get_float(state::kBalance), 5000.0f);
    EXPECT_EQ(fresh.prefs.save_count(), 1) << "only the set-up's save";
    // Looks at the live store, so a notice kept but not saved would be caught as well.
    EXPECT_EQ(fresh.prefs.find(NoticeOutbox::kPendingKey), nullptr);
    EXPECT_FALSE(s.receipt.active_self());
    EXPECT_EQ(s.number.text(), "");
    EXPECT_TRUE(fresh.http.sent().empty());
    EXPECT_TRUE(fresh.lines->lines().empty()) << "refusals are not logged";

    // The receipt pair was not drawn: the next accepted request gets the generator's first two.
    s.withdraw(fresh, "10");
    EXPECT_EQ(s.number.text(), receipt_from_draws(0));
  }
}

TEST(WithdrawalRequestCases, BalanceEdges) {
  // The largest float below 10, which pins the edge: a balance equal to the amount is enough, and
  // the next one down is not.
  const float just_under_ten = std::nextafter(10.0f, 0.0f);
  struct Case {
    const char* typed;
    float balance;
    const char* message;
    float balance_after;
    bool accepted;
  } cases[] = {
      {"10", 10.0f, "Withdraw has been successfull, Fee Node: 1 QZT.", 0.0f, true},
      {"10", just_under_ten, "Failed, insufficient QZT.", just_under_ten, false},
      {"12", 20.0f, "Withdraw has been successfull, Fee Node: 1 QZT.", 8.0f, true},
      {"100", 99.99f, "Failed, insufficient QZT.", 99.99f, false},
      // The amount becomes the nearest 32-bit float, 16777216, and the arithmetic stays in 32 bits.
      {"16777217", 16777216.0f, "Withdraw has been successfull, Fee Node: 1 QZT.", 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " from " + std::to_string(c.balance));
    FreshApp run(c.balance);
    auto& [fresh, s] = run;
    s.withdraw(fresh, c.typed);
    EXPECT_EQ(s.error.text(), c.message);
    EXPECT_EQ(fresh.prefs.get_float(state::kBalance), c.balance_after);
    // An accepted request saves once, after all its changes, and a refused one never.
    EXPECT_EQ(fresh.prefs.save_count(), c.accepted ? 1 : 0);
    EXPECT_EQ(s.receipt.active_self(), c.accepted);
    EXPECT_EQ(fresh.http.sent().size(), c.accepted ? 1u : 0u);
  }
}

TEST_F(WithdrawalRequest, AcceptedRequestFillsTheReceiptAndSavesDeductionAndNoticeTogether) {
  set_balance(20.0f);
  screen.withdraw(f, "12");

  EXPECT_EQ(screen.error.text(), "Withdraw has been successfull, Fee Node: 1 QZT.");
  EXPECT_EQ(screen.date.text(), "Submitted at Dec 23, 2026 14:7") << "the minute has no leading zero";
  EXPECT_EQ(screen.line.text(), "12 QZT will be sent to: W-123 ( 77 )");
  EXPECT_EQ(screen.number.text(), receipt_from_draws(0));
  // Both halves have nine digits and no leading zero, so the number is 21 characters long.
  EXPECT_TRUE(std::regex_match(screen.number.text(), std::regex("RFX[1-9][0-9]{8}[1-9][0-9]{8}")));
  EXPECT_TRUE(screen.receipt.shown());
  // No answer has been recorded yet; a failed post would turn this line into the waiting text.
  EXPECT_EQ(screen.status.text(), "Sending the notice to the relay.");

  ASSERT_NE(f.prefs.find_saved(state::kBalance), nullptr);
  // 20 - 12 = 8: the fee of 1 that the message names is not taken off.
  EXPECT_EQ(std::get<float>(*f.prefs.find_saved(state::kBalance)), 8.0f);
  ASSERT_NE(f.prefs.find_saved(NoticeOutbox::kPendingKey), nullptr) << "the notice is saved with the deduction";
  const auto saved = decode_notices(std::get<std::string>(*f.prefs.find_saved(NoticeOutbox::kPendingKey)));
  ASSERT_TRUE(saved && saved->size() == 1);
  EXPECT_EQ(saved->front().receipt, screen.number.text());
  EXPECT_EQ(field(saved->front().fields, "coins"), "12 QZT");
}

TEST_F(WithdrawalRequest, BlanksAroundTheDigitsAreAcceptedAndShownAsTyped) {
  set_balance(20.0f);
  screen.withdraw(f, " 12 ");
  EXPECT_EQ(balance(), 8.0f);
  // The label's text is copied as typed, so the blank after 12 and the one before QZT make two.
  EXPECT_EQ(screen.line.text(), " 12  QZT will be sent to: W-123 ( 77 )");
  ASSERT_EQ(f.http.sent().size(), 1u);
  EXPECT_EQ(field(f.http.sent()[0].fields, "coins"), " 12  QZT");
}

TEST_F(WithdrawalRequest, BalanceThatIsNotANumberStopsEverythingSilently) {
  // Each comparison with NaN is false, so the balance is not below 12 and draws no refusal, but it
  // is not at least 12 either, and the request ends there.
  set_balance(std::nanf(""));
  screen.error.set_text("earlier message");
  screen.withdraw(f, "12");
  // The text set beforehand proves that the label was not written, where an empty label could hide
  // a cleared one.
  EXPECT_EQ(screen.error.text(), "earlier message");
  EXPECT_TRUE(std::isnan(balance()));
  EXPECT_EQ(f.prefs.save_count(), 0);
  EXPECT_TRUE(f.http.sent().empty());
  EXPECT_EQ(f.prefs.find(NoticeOutbox::kPendingKey), nullptr);
  EXPECT_FALSE(screen.receipt.active_self());
  EXPECT_TRUE(f.lines->lines().empty());
}

TEST_F(WithdrawalRequest, TwoAcceptedRequestsEachDeductDrawAndAnnounceTheirOwn) {
  set_balance(30.0f);
  screen.withdraw(f, "12");
  const std::string first = screen.number.text();
  screen.tap(f, screen.confirm);  // the amount text stays: the same amount again
  const std::string second = screen.number.text();

  // 30 - 12 - 12 = 6.
  EXPECT_EQ(balance(), 6.0f);
  EXPECT_EQ(first, receipt_from_draws(0));
  EXPECT_EQ(second, receipt_from_draws(2));
  // The first post of a new withdrawal does not wait for a free place, so the second goes out
  // while the first is unanswered.
  ASSERT_EQ(f.http.sent().size(), 2u);
  EXPECT_TRUE(field(f.http.sent()[0].fields, "miner").starts_with("SN: " + first + "<br>"));
  EXPECT_TRUE(field(f.http.sent()[1].fields, "miner").starts_with("SN: " + second + "<br>"));
  // A notice leaves the outbox only when the relay accepts it, and neither has been accepted.
  EXPECT_EQ(NoticeOutbox(f.prefs).pending().size(), 2u);
}

TEST_F(WithdrawalRequest, AHalfThatRepeatsTheLastOneIsDrawnOnceMore) {
  set_balance(30.0f);
  screen.withdraw(f, "12");
  // The generator starts over, so the next first half would repeat the last one.
  f.random = platform::Random(42);
  screen.tap(f, screen.confirm);
  platform::Random expected(42);
  const std::int32_t d0 = expected.range(100000000, 999999999);
  const std::int32_t d1 = expected.range(100000000, 999999999);
  const std::int32_t d2 = expected.range(100000000, 999999999);
  // The prediction below rests on these draws differing: if d1 equalled d2, the second half would
  // be drawn again too.
  ASSERT_TRUE(d0 != d1 && d1 != d2);
  // The first half draws d0, its last value, and draws once more: d1. The second half draws d2,
  // which differs from its last value d1, so it stands.
  EXPECT_EQ(screen.number.text(), "RFX" + std::to_string(d1) + std::to_string(d2));
}

TEST_F(WithdrawalRequest, PaymentOKAfterARefusalHidesTheReceiptAndKeepsTheMessage) {
  // A refusal does not open the receipt, so both objects are shown by hand to give the OK button
  // something to hide.
  screen.closeWD.show();
  screen.receipt.show();
  // The minimum is checked before the balance, so this test needs to set none.
  screen.withdraw(f, "9");
  screen.tap(f, screen.ok);
  EXPECT_FALSE(screen.receipt.active_self());
  EXPECT_FALSE(screen.closeWD.active_self());
  EXPECT_EQ(screen.error.text(), "Failed, Minimum withdrawal is 10 QZT.");
}

TEST_F(WithdrawalRequest, ADigitTypedInTheFrameOfTheTapIsDeductedAndAnnouncedAlike) {
  set_balance(200.0f);
  screen.type(f, "15");
  // The edit and the tap arrive in one frame, before its per-frame parse.
  screen.post_edit("150");
  screen.tap(f, screen.confirm);
  // 200 - 150 = 50; the older text, 15, would have left 185.
  EXPECT_EQ(balance(), 50.0f);
  EXPECT_EQ(screen.line.text(), "150 QZT will be sent to: W-123 ( 77 )");
  ASSERT_EQ(f.http.sent().size(), 1u);
  EXPECT_EQ(field(f.http.sent()[0].fields, "coins"), "150 QZT");
}

TEST_F(WithdrawalRequest, AMissingAmountLabelIsIgnoredEachFrameAndStopsARequestBeforeAnyChange) {
  set_balance(20.0f);
  screen.type(f, "12");
  // The component's reference stays wired but now leads to a removed object.
  f.runtime->scene().remove(screen.amount);
  f.step(3);
  EXPECT_TRUE(f.lines->lines().empty()) << "the per-frame parse reports nothing";
  // Reading the amount is the operation's first step, so it stops before the balance, the draws or
  // the outbox are touched.
  screen.tap(f, screen.confirm);
  EXPECT_EQ(balance(), 20.0f);
  EXPECT_TRUE(f.http.sent().empty());
  EXPECT_EQ(f.prefs.save_count(), 0);
  ASSERT_EQ(f.lines->lines().size(), 1u);
  // The object is named by the label the screen gave the reference when wiring it, here the
  // field's name.
  EXPECT_EQ(f.lines->lines()[0], "Withdrawscript.WithdrawalPayment: missing object: amount has been removed");
}

}  // namespace
}  // namespace app
