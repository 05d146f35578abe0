// A paid purchase across a kill of the real process (SIGKILL) on the real store file: killed
// between the purchase's record and its grant's save, the next start delivers it exactly once;
// killed right after the grant's save, it is not delivered again.
#include <gtest/gtest.h>

#include "miner_process.h"
#include "partner_process.h"
#include "store_kill.h"

namespace e2e {
namespace {

using partners::testing::TempDir;

struct Purchase {
  const char* product;
  // What the store file holds when the purchase was granted once; `missing` where not granted.
  std::string granted;      // expectations, one a line
  std::string not_granted;  // the same keys before the grant
  std::string card_count;   // the cards one grant leaves on the screen
};

const std::vector<Purchase> kPurchases = {
    {"rent_r2",
     "expect saved zan1 float 1.2\nexpect saved miner2 float 1\nexpect saved m2on string \"ON\"\n"
     "expect saved zan2 missing\n",
     "expect saved zan1 missing\nexpect saved miner2 missing\n", "expect count \"kelbm2miner(Clone)\" 1\n"},
    // The record's save also wrote the balance the main screen had rounded: 0.
    {"coins_5", "expect saved balbit float 5\nexpect pref balbit float 5\n", "expect saved balbit float 0\n", ""},
};

constexpr std::string_view kOnboarded = "pref set IsFirst int 1\npref set IsSecond int 1\npref set IsThird int 1\n";

class PurchaseKillE2E : public ::testing::Test {
 protected:
  std::filesystem::path store() const { return work.path() / "prefs.db"; }
  std::vector<std::string> args() const {
    // Nothing listens on the partners' addresses: the fetches fail at once and log it.
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(unused_port());
    return {"--store", store().string(), "--content-base", nowhere, "--relay-base", nowhere};
  }
  // Buys `product` in a traced app and kills it at `point`.
  void buy_and_kill(const Purchase& p, KillPoint point) {
    const auto script =
        write_script(work.path(), "buy.scenario",
                     std::string(kOnboarded) + "pref save\nstart\nframes 3\nbuy " + p.product + "\nframes 5\n");
    MinerProcess app(script, args(), MinerProcess::Start::Traced);
    const KillOutcome outcome = kill_at(app, store(), p.product, point);
    const MinerResult result = app.finish();
    if (outcome.tracing_refused) GTEST_SKIP() << "this system allows no ptrace, which the kill needs";
    ASSERT_TRUE(outcome.killed_at_point) << outcome.trace << describe(result);
    ASSERT_EQ(result.status, 128 + SIGKILL) << describe(result);
  }
  void run_expecting(const std::string& text) {
    const MinerResult result = run_miner(write_script(work.path(), "next.scenario", text), args());
    EXPECT_EQ(result.status, 0) << describe(result);
  }

  TempDir work;
};

TEST_F(PurchaseKillE2E, KilledBetweenTheRecordAndTheGrantsSaveTheNextStartDeliversItExactlyOnce) {
  for (const Purchase& p : kPurchases) {
    SCOPED_TRACE(p.product);
    std::filesystem::remove(store());
    ASSERT_NO_FATAL_FAILURE(buy_and_kill(p, KillPoint::BeforeTheGrantsSave));
    if (IsSkipped()) return;
    // Before the first frame after the start-ups nothing is delivered: the file shows what the
    // kill left. Then the purchase is granted once, and a further start grants nothing more.
    run_expecting("start\n" + p.not_granted + "frames 2\n" + p.granted + p.card_count +
                  "expect log \"Countdown: 3\"\nwait 4\nrestart\nframes 5\n" + p.granted + p.card_count);
  }
}

TEST_F(PurchaseKillE2E, KilledRightAfterTheGrantsSaveItIsNotDeliveredAgain) {
  for (const Purchase& p : kPurchases) {
    SCOPED_TRACE(p.product);
    std::filesystem::remove(store());
    ASSERT_NO_FATAL_FAILURE(buy_and_kill(p, KillPoint::AfterTheGrantsSave));
    if (IsSkipped()) return;
    run_expecting("start\n" + p.granted + "frames 5\n" + p.granted + p.card_count +
                  "expect nolog \"Countdown: 3\"\nexpect hidden Purchasescript.Success\n");
  }
}

}  // namespace
}  // namespace e2e
