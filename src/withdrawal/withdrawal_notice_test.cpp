// The withdrawal notice: its fields, the relay's answers, retries, restarts and resends.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "withdrawal/notice_outbox.h"
#include "withdrawal/withdrawal_screen_fixture.h"

namespace app {
namespace {

using platform::FormField;
using platform::testing::RuntimeFixture;
using testing::field;
using testing::FreshApp;
using testing::kRelayUrl;
using testing::WithdrawalScreen;

constexpr const char* kSent = "Notice sent to the relay.";
constexpr const char* kWaiting = "Notice waiting to be sent; the app keeps trying.";

// Fields as name-value pairs, which compare and print.
using Fields = std::vector<std::pair<std::string, std::string>>;
// Keeps the order and any repeated names, so comparing two results also checks the order in which
// fields are posted.
Fields pairs(const std::vector<FormField>& fields) {
  Fields out;
  for (const FormField& f : fields) out.emplace_back(f.name, f.value);
  return out;
}

class WithdrawalNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    f.fps = 10;  // whole-second waits still land on frames; long runs stay quick
    f.prefs.set_float(state::kBalance, 50.0f);
    // Saved, because restart() discards whatever was not saved and would otherwise lose the
    // starting balance.
    f.prefs.save();
    open_screen();
  }
  void open_screen() {
    screen = std::make_unique<WithdrawalScreen>(*f.runtime);
    f.step();  // start-up
  }
  // The app is killed and started again on the same store.
  void restart() {
    // The transfers of the process end with it, unanswered.
    f.http.poll();
    for (const auto& sent : f.http.sent())
      if (!sent.request->done) f.http.fail(sent.request, "the app ended");
    f.http.poll();
    // The screen was made on the old runtime, so it goes before that runtime is replaced.
    screen.reset();
    // Only what the app saved itself survives, as when a process is killed.
    f.prefs.discard_unsaved();
    f.make_runtime();
    open_screen();
  }
  // Answers the oldest post still waiting for the relay; the next frame takes the answer in.
  void answer(long status, std::string body) {
    auto request = f.http.open(std::string(kRelayUrl));
    ASSERT_TRUE(request) << "no post is waiting for an answer";
    f.http.answer(request, status, std::move(body));
    f.step();
  }
  // The transfer itself fails here, with no status or body, unlike a refusal given through
  // answer().
  void fail(std::string error) {
    auto request = f.http.open(std::string(kRelayUrl));
    ASSERT_TRUE(request) << "no post is waiting for an answer";
    f.http.fail(request, std::move(error));
    f.step();
  }
  // Counts every post of the test, answered or not. The HTTP client outlives a restart, so the
  // count and the indexes of post() run on across it.
  std::size_t posts() const { return f.http.sent().size(); }
  Fields post(std::size_t i) const { return pairs(f.http.sent().at(i).fields); }
  const std::vector<std::string>& log() const { return f.lines->lines(); }
  std::string last_log() const { return log().empty() ? "<nothing logged>" : log().back(); }
  // The pending notices as the last save left them.
  std::vector<Notice> saved_pending() const {
    // Looks at the saved state rather than the current values, so a change that was made but not
    // saved does not show here. An absent key means no notice was ever saved.
    const platform::PrefValue* text = f.prefs.find_saved(NoticeOutbox::kPendingKey);
    if (text == nullptr) return {};
    return decode_notices(std::get<std::string>(*text)).value();
  }

  RuntimeFixture f;
  std::unique_ptr<WithdrawalScreen> screen;
};

TEST_F(WithdrawalNotice, FiveFieldsInOrder) {
  screen->withdraw(f, "12");
  const std::string receipt = screen->number.text();
  ASSERT_EQ(posts(), 1u);
  EXPECT_EQ(f.http.sent()[0].request->method, "POST");
  EXPECT_EQ(f.http.sent()[0].request->url, kRelayUrl);
  // A profile never saved and no miner rented.
  EXPECT_EQ(post(0), (Fields{
                         {"apps", ""},
                         {"uid", "Ondrell : QZT Vantor Miner"},
                         {"coins", "12 QZT"},
                         {"address", " + "},
                         {"miner", "SN: " + receipt + "<br>R1: 0<br>R2: 0<br>R3: 0<br>R4: 0<br>"},
                     }));

  // The second withdrawal must pick up the profile and miners as they are now. The expected text
  // takes R1 to R4 from miner1, miner2, miner5 and miner9, and joins wallet and tag with " + ",
  // which is all that the first post had. The amount goes out as typed, with its plus sign.
  f.prefs.set_string(state::kEmail, "ann@example.com");
  f.prefs.set_string(state::kWallet, "W-9");
  f.prefs.set_string(state::kTag, "t&g=1");
  f.prefs.set_float("miner1", 3.0f);
  f.prefs.set_float("miner2", 1.0f);
  f.prefs.set_float("miner5", 2.0f);
  f.prefs.set_float("miner9", 16.0f);
  screen->withdraw(f, "+15");
  ASSERT_EQ(posts(), 2u);
  EXPECT_EQ(post(1), (Fields{
                         {"apps", "ann@example.com"},
                         {"uid", "Ondrell : QZT Vantor Miner"},
                         {"coins", "+15 QZT"},
                         {"address", "W-9 + t&g=1"},
                         {"miner", "SN: " + screen->number.text() + "<br>R1: 3<br>R2: 1<br>R3: 2<br>R4: 16<br>"},
                     }));
}

// Only status 200 with a body of exactly "0" counts as delivered; a trailing newline or space is a
// refusal. The cause quotes the body for status 200, gives the status line for other statuses and
// the transfer's error when no answer came.
TEST(WithdrawalNoticeCases, EachAnswerOfTheRelayIsLoggedWithTheCauseOfAFailure) {
  struct Case {
    long status;  // 0: no answer arrived
    const char* body;
    const char* line;
    const char* cause;  // the second line's end, for a failure
    bool delivered;
  } cases[] = {
      {200, "0", "Email sent successfully.", nullptr, true},
      {200, "1", "Error, 1", "the relay answered \"1\" (HTTP status 200)", false},
      {200, "0\n", "Error, 0\n", "the relay answered \"0\n\" (HTTP status 200)", false},
      {200, "0 ", "Error, 0 ", "the relay answered \"0 \" (HTTP status 200)", false},
      {500, "<html>Internal error</html>", "Error, <html>Internal error</html>", "HTTP/1.1 500", false},
      {0, "", "Error, ", "Could not connect to server", false},
      // A redirect is not followed: its "0" is no relay's.
      {301, "0", "Error, 0", "HTTP/1.1 301", false},
      {307, "0", "Error, 0", "HTTP/1.1 307", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " \"" + c.body + "\"");
    // Each case gets its own app, so neither log lines nor pending notices carry over from the one
    // before.
    FreshApp app(20.0f);
    auto& [run, s] = app;
    s.withdraw(run, "12");
    run.step(5);
    EXPECT_TRUE(run.lines->lines().empty()) << "nothing is logged before the answer";
    auto request = run.http.open(std::string(kRelayUrl));
    ASSERT_TRUE(request);
    if (c.status == 0) run.http.fail(request, "Could not connect to server");
    else run.http.answer(request, c.status, c.body);
    run.step();
    std::vector<std::string> expected{c.line};
    if (c.cause != nullptr) expected.push_back("Notice " + s.number.text() + " not delivered: " + c.cause);
    EXPECT_EQ(run.lines->lines(), expected);
    EXPECT_EQ(NoticeOutbox(run.prefs).pending().empty(), c.delivered);
    EXPECT_EQ(s.status.text(), c.delivered ? kSent : kWaiting);
    EXPECT_EQ(s.error.text(), "Withdraw has been successfull, Fee Node: 1 QZT.") << "the user is not told";
    // 20 - 12 = 8: the amount is deducted whatever the relay answers, and the fee named in the
    // message is not taken from the balance.
    EXPECT_EQ(run.prefs.get_float(state::kBalance), 8.0f) << "the deduction stands";
  }
}

// The delay starts at 5 seconds and doubles after each failure up to a limit of 300: the sixth is
// 160, and the seventh would be 320 but is held at 300, as is the eighth.
TEST_F(WithdrawalNotice, AFailedNoticeIsRetriedWithGrowingDelaysUntilTheRelayTakesIt) {
  screen->withdraw(f, "12");
  const Fields fields = post(0);
  EXPECT_EQ(screen->status.text(), "Sending the notice to the relay.");

  std::vector<platform::TimeNs> delays;
  for (int failure = 0; failure < 8; ++failure) {
    answer(200, "1");
    EXPECT_EQ(screen->status.text(), kWaiting);
    // answer() has already stepped the frame that took the refusal in, so the delay is measured
    // from that frame. The loop below gives up after an hour of simulated time, so a retry that
    // never comes fails the test instead of hanging it.
    const platform::TimeNs failed_at = f.runtime->now();
    const std::size_t before = posts();
    while (posts() == before && f.runtime->now() < failed_at + 3600 * platform::kNsPerSecond) f.step();
    ASSERT_EQ(posts(), before + 1) << "no retry after failure " << failure + 1;
    // Integer division drops the part of a second.
    delays.push_back((f.runtime->now() - failed_at) / platform::kNsPerSecond);
    EXPECT_EQ(post(posts() - 1), fields) << "a retry posts the notice as it was built";
  }
  EXPECT_EQ(delays, (std::vector<platform::TimeNs>{5, 10, 20, 40, 80, 160, 300, 300}));

  // Taken before the answer, to show that one delivery costs exactly one save.
  const int saves = f.prefs.save_count();
  answer(200, "0");
  EXPECT_TRUE(NoticeOutbox(f.prefs).pending().empty());
  EXPECT_TRUE(saved_pending().empty()) << "the delivery is saved at once";
  EXPECT_EQ(f.prefs.save_count(), saves + 1);
  EXPECT_EQ(screen->status.text(), kSent);
  // 1200 seconds is four times the longest delay, enough for a stray retry to show. The nine posts
  // are the first one and eight retries.
  f.run_until(static_cast<double>(f.runtime->now()) / 1e9 + 1200);
  EXPECT_EQ(posts(), 9u) << "nothing more after the relay took it";
  EXPECT_EQ(std::count(log().begin(), log().end(), "Error, 1"), 8);
  EXPECT_EQ(last_log(), "Email sent successfully.");
}

TEST_F(WithdrawalNotice, NoticesPendingAtAStartGoOutFourAtATimeUntilAllAreDelivered) {
  NoticeOutbox outbox(f.prefs);
  for (int i = 0; i < 12; ++i) outbox.keep(Notice{"RFX" + std::to_string(100 + i), {{"apps", std::to_string(i)}}, 0});
  // The outbox does not save by itself, and restart() would discard the twelve notices without
  // this.
  f.prefs.save();
  restart();
  auto in_flight = [&] {
    return std::count_if(f.http.sent().begin(), f.http.sent().end(), [](const auto& s) { return !s.request->done; });
  };
  EXPECT_EQ(posts(), 4u);
  // One refused, the rest taken; a refused one waits for its retry while the others go on.
  answer(200, "1");
  // The refused notice gives up its place while it waits, so a fifth is posted at once and four
  // are in flight again.
  EXPECT_EQ(in_flight(), 4);
  EXPECT_EQ(posts(), 5u);
  // The round limit ends the loop if deliveries stall. When nothing is in flight, only the refused
  // notice can be left, and 10 seconds covers its first delay of 5.
  for (int round = 0; round < 60 && !NoticeOutbox(f.prefs).pending().empty(); ++round) {
    EXPECT_LE(in_flight(), 4);
    if (in_flight() > 0) {
      answer(200, "0");
    } else {
      f.run_until(static_cast<double>(f.runtime->now()) / 1e9 + 10);  // the retry's wait
    }
  }
  EXPECT_TRUE(NoticeOutbox(f.prefs).pending().empty());
  EXPECT_EQ(posts(), 13u) << "each notice once, and the refused one again";
  EXPECT_EQ(std::count(log().begin(), log().end(), "Email sent successfully."), 12);
}

TEST_F(WithdrawalNotice, ANoticePendingWhenTheAppEndsIsSentAtTheNextStart) {
  screen->withdraw(f, "12");  // killed before the relay answered
  // Copied before the restart, to compare with what the new process posts from the stored notice.
  const Fields first = post(0);
  restart();
  ASSERT_EQ(posts(), 2u) << "start-up resends the pending notice";
  EXPECT_EQ(post(1), first);
  EXPECT_EQ(f.prefs.get_float(state::kBalance), 38.0f) << "the deduction was saved with it";

  fail("Could not resolve host");
  ASSERT_GE(log().size(), 2u);
  // A failure logs two lines, the error with the answer's body, empty here, and then the cause, so
  // the first of them is next to last.
  EXPECT_EQ(log().end()[-2], "Error, ");
  EXPECT_TRUE(last_log().starts_with("Notice RFX") && last_log().ends_with(" not delivered: Could not resolve host"))
      << last_log();
  restart();  // killed again while it waits to retry
  ASSERT_EQ(posts(), 3u);
  EXPECT_EQ(post(2), first);
  answer(200, "0");
  EXPECT_EQ(last_log(), "Email sent successfully.");
  EXPECT_TRUE(saved_pending().empty());

  restart();
  EXPECT_EQ(posts(), 3u) << "a delivered notice is not sent again";
}

// The delivered notice is taken out of the current values, but the failed save leaves it in the
// saved ones, and the restart goes back to those. The outcome is a repeat and not a loss, and it
// must carry identical fields for the relay to recognise it.
TEST_F(WithdrawalNotice, ADeliveryWhoseSaveFailedIsSentAgainUnderTheSameReceipt) {
  screen->withdraw(f, "12");
  f.prefs.set_failing(true);
  answer(200, "0");
  f.prefs.set_failing(false);
  restart();
  ASSERT_EQ(posts(), 2u);
  EXPECT_EQ(post(1), post(0)) << "the relay tells the repeat by the receipt number in \"miner\"";
}

// At the restart the first notice is waiting for its retry and the second is still unanswered, so
// both must come back from the store.
TEST_F(WithdrawalNotice, NoAcceptedWithdrawalIsLostOrAnnouncedUnderAnotherAmount) {
  screen->withdraw(f, "12");
  const std::string first = screen->number.text();
  answer(200, "1");
  screen->withdraw(f, "15");
  const std::string second = screen->number.text();
  // Typed but not withdrawn: this amount must reach neither the balance nor a notice.
  screen->type(f, "99");
  restart();

  // 50 - 12 - 15 = 23. Posts 0 and 1 came before the restart; 2 and 3 repeat them in the order of
  // the withdrawals.
  EXPECT_EQ(f.prefs.get_float(state::kBalance), 23.0f);
  ASSERT_EQ(posts(), 4u);
  EXPECT_EQ(field(post(2), "coins"), "12 QZT");
  EXPECT_TRUE(field(post(2), "miner").starts_with("SN: " + first + "<br>"));
  EXPECT_EQ(field(post(3), "coins"), "15 QZT");
  EXPECT_TRUE(field(post(3), "miner").starts_with("SN: " + second + "<br>"));
  answer(200, "0");
  answer(200, "0");
  EXPECT_TRUE(saved_pending().empty());
}

// Both posts are open at once and are answered oldest first, while the screen shows the second
// withdrawal. The first answer must therefore leave the status alone, and only the second changes
// it.
TEST_F(WithdrawalNotice, TheReceiptShowsTheStateOfItsOwnNoticeOnly) {
  screen->withdraw(f, "12");
  screen->withdraw(f, "15");
  answer(200, "0");  // the first withdrawal's notice
  EXPECT_EQ(screen->status.text(), "Sending the notice to the relay.");
  answer(200, "1");
  EXPECT_EQ(screen->status.text(), kWaiting);
}

// "Send the notice again" answers on the receipt: sending while it is out, then sent or waiting.
TEST_F(WithdrawalNotice, AResendShowsItsOutcomeWhereTheReceiptIs) {
  screen->withdraw(f, "12");
  answer(200, "1");
  ASSERT_EQ(screen->status.text(), kWaiting);
  screen->tap(f, screen->resend);
  EXPECT_EQ(screen->status.text(), "Sending the notice to the relay.");
  answer(200, "1");
  EXPECT_EQ(screen->status.text(), kWaiting);
  screen->tap(f, screen->resend);
  EXPECT_EQ(screen->status.text(), "Sending the notice to the relay.");
  answer(200, "0");
  EXPECT_EQ(screen->status.text(), kSent);
}

TEST_F(WithdrawalNotice, ResendBeforeAnyWithdrawalSendsNothing) {
  // The save count shows that a resend with nothing to repeat does not touch the saved store
  // either.
  const int saves = f.prefs.save_count();
  screen->call(f, "SentEmailButton");
  EXPECT_EQ(log(), std::vector<std::string>{"No withdrawal to announce yet."});
  EXPECT_EQ(posts(), 0u);
  EXPECT_EQ(f.prefs.save_count(), saves);
}

TEST_F(WithdrawalNotice, ResendRepeatsTheLastAcceptedNoticeAsFirstSent) {
  screen->withdraw(f, "12");
  answer(200, "0");
  const Fields first = post(0);
  const std::string receipt = screen->number.text();
  // The amount field, a miner and the wallet all change after the first post, so a notice rebuilt
  // from current values would differ from the stored one.
  screen->type(f, "40");
  f.prefs.set_float("miner1", 5.0f);
  f.prefs.set_string(state::kWallet, "changed");

  screen->tap(f, screen->resend);
  ASSERT_EQ(posts(), 2u);
  EXPECT_EQ(post(1), first);
  // 50 - 12 = 38: resending deducts nothing more and gives out no new receipt number.
  EXPECT_EQ(f.prefs.get_float(state::kBalance), 38.0f);
  EXPECT_EQ(screen->number.text(), receipt);
  EXPECT_EQ(screen->error.text(), "Withdraw has been successfull, Fee Node: 1 QZT.");
  // The notice was delivered before and is no longer pending, so this refusal is logged but starts
  // no retries and does not turn the status back to waiting.
  answer(200, "1");
  EXPECT_EQ(log().end()[-2], "Error, 1");
  EXPECT_EQ(screen->status.text(), kSent) << "the notice had already reached the relay";
  f.run_until(static_cast<double>(f.runtime->now()) / 1e9 + 600);
  EXPECT_EQ(posts(), 2u) << "a resend is posted once";

  restart();
  screen->call(f, "SentEmailButton");
  ASSERT_EQ(posts(), 3u);
  EXPECT_EQ(post(2), first) << "the last notice survives a restart";
  answer(200, "0");
  EXPECT_EQ(last_log(), "Email sent successfully.");
}

// The refused notice is still pending when it is resent. The accepted resend takes it out, so the
// retry due after 5 seconds must not go out: the two posts are the first attempt and the resend.
TEST_F(WithdrawalNotice, AResendThatGetsThroughEndsTheRetries) {
  screen->withdraw(f, "12");
  answer(200, "1");
  screen->tap(f, screen->resend);
  answer(200, "0");
  EXPECT_TRUE(saved_pending().empty());
  EXPECT_EQ(screen->status.text(), kSent);
  f.run_until(static_cast<double>(f.runtime->now()) / 1e9 + 600);
  EXPECT_EQ(posts(), 2u);
}

}  // namespace
}  // namespace app
