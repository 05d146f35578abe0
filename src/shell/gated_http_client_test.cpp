/*
 * Drives the gate over a fake client whose answers the test supplies, and compares the state of
 * the transfers with what the app's request objects show. One test finishes all transfers before
 * settling; the other leaves one unanswered so that settle() runs into its deadline.
 */
#include "shell/gated_http_client.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_http.h"

namespace shell {
namespace {

// Keeps a plain pointer to the fake, which the client owns, so a test can answer requests behind
// the gate.
struct Gate {
  platform::testing::FakeHttpClient* transfers;
  GatedHttpClient client;
  Gate() : Gate(std::make_unique<platform::testing::FakeHttpClient>()) {}

 private:
  // transfers is declared before client and so is initialised first; in the other order fake.get()
  // would return null after the move.
  explicit Gate(std::unique_ptr<platform::testing::FakeHttpClient> fake)
      : transfers(fake.get()), client(std::move(fake)) {}
};

TEST(GatedHttpClient, OutcomesReachTheAppOnlyAtSettleHoweverOftenItPolls) {
  Gate gate;
  const auto doc = gate.client.get("https://c.test/doc");
  const auto form = gate.client.post_form("https://r.test/mail", {{"apps", "x"}});
  EXPECT_EQ(doc->url, "https://c.test/doc");
  EXPECT_EQ(form->method, "POST");
  ASSERT_EQ(gate.transfers->sent().size(), 2u);
  EXPECT_EQ(gate.transfers->sent()[1].fields.at(0).value, "x") << "the fields go to the transfer";

  gate.transfers->answer(gate.transfers->open("https://c.test/doc"), 200, "first\nsecond");
  gate.transfers->fail(gate.transfers->open("https://r.test/mail"), "Connection refused");
  for (int i = 0; i < 100; ++i) gate.client.poll();
  EXPECT_FALSE(gate.transfers->busy()) << "the transfers completed";
  EXPECT_FALSE(doc->done);
  EXPECT_FALSE(form->done);
  EXPECT_TRUE(gate.client.busy());

  // Zero seconds is enough: no transfer is busy, so settle() skips its wait loop and goes straight
  // to handing over.
  gate.client.settle(0);
  EXPECT_TRUE(doc->done);
  EXPECT_TRUE(doc->success);
  EXPECT_EQ(doc->status, 200);
  EXPECT_EQ(doc->body, "first\nsecond");
  EXPECT_TRUE(form->done);
  EXPECT_FALSE(form->success);
  EXPECT_EQ(form->failure, platform::HttpFailure::Unreachable) << "the kind goes over with the words";
  EXPECT_EQ(form->error, "Connection refused");
  EXPECT_FALSE(gate.client.busy());
}

TEST(GatedHttpClient, SettleHandsOverWhatHasArrivedWhenItsTimeRunsOut) {
  Gate gate;
  const auto answered = gate.client.get("https://c.test/a");
  const auto silent = gate.client.get("https://c.test/b");
  gate.transfers->answer(gate.transfers->open("https://c.test/a"), 404, "");
  // The second request is never answered, so this waits out its 10 ms and then still delivers the
  // first.
  gate.client.settle(0.01);
  EXPECT_TRUE(answered->done);
  EXPECT_EQ(answered->error, "HTTP/1.1 404");
  EXPECT_FALSE(silent->done);
  EXPECT_TRUE(gate.client.busy());
  // A request made after a settle waits for the next one, even when its answer is there at once.
  const auto late = gate.client.get("https://c.test/c");
  gate.transfers->answer(gate.transfers->open("https://c.test/c"), 200, "c");
  gate.client.poll();
  EXPECT_FALSE(late->done);
  // The unanswered request uses up this deadline too, yet does not hold back the later one's
  // outcome.
  gate.client.settle(0.01);
  EXPECT_EQ(late->body, "c");
  EXPECT_FALSE(silent->done);
}

}  // namespace
}  // namespace shell
