// A relay that fails a third of its answers at random, over 200 withdrawals of the real app:
// through the outbox's retries every notice arrives, each with the amount and fields of its
// receipt, and the outbox ends empty. A notice may arrive twice (an answer lost after the relay
// recorded it); both copies then carry the same fields.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

#include "app_run.h"
#include "miner_ledger.h"
#include "partner_process.h"
#include "store_file.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using partners::testing::PartnerProcess;
using partners::testing::TempDir;

constexpr int kWithdrawals = 200 * QZT_SOAK_FACTOR;
constexpr const char* kAccepted = "Withdraw has been successfull, Fee Node: 1 QZT.";

TEST(RelayFailureTest, EveryNoticeArrivesThroughTheRetriesUnderItsOwnAmount) {
  TempDir work;
  PartnerProcess partner({"--quiet", "--relay-fail-ratio", "0.33", "--seed", "20261223"});
  const Profile profile;
  const fs::path store = work.path() / "prefs.sqlite";

  std::string script = "pref set email string \"" + profile.email + "\"\npref set wallet string \"" + profile.wallet +
                       "\"\npref set tag string \"" + profile.tag + "\"\npref save\nstart\n";
  std::vector<int> amounts;
  long long total = 0;
  for (int i = 0; i < kWithdrawals; ++i) {
    amounts.push_back(10 + (i * 7) % 23);
    total += amounts.back();
  }
  for (long long coins = 0; coins < total; coins += 50) script += "buy coins_50\n";
  // The top-ups' countdowns end and leave the withdrawal panel, which the dumps show, alone.
  script += "wait 4\ncall Buttonscript.WithdrawalButton\n";
  for (int amount : amounts) {
    script +=
        "type Withdrawscript.amount \"" + std::to_string(amount) + "\"\ncall Withdrawscript.WithdrawalPayment\ndump\n";
  }
  // Retries come 5 s after a failure, doubling to five minutes: an hour of virtual time gives
  // every notice more than a dozen tries, and each settle lets the posts then due complete.
  for (int i = 0; i < 60; ++i) script += "wait 60\nsettle 10\n";
  write_file(work.path() / "withdrawals.scenario", script);

  const std::vector<std::string> args = {"--store",      store.string(),        "--seed",         "3",
                                         "--now",        "2026-12-23T14:07:00", "--content-base", partner.base_url(),
                                         "--relay-base", partner.base_url(),    "--ca-file",      partner.ca_file()};
  AppRun run(work.path() / "withdrawals.scenario", args, work.path() / "stderr.txt");
  ASSERT_EQ(describe_status(run.finish(std::chrono::seconds(120 * QZT_SOAK_FACTOR))), "exit 0")
      << read_file(work.path() / "stderr.txt");

  // Receipt -> the notice it must have, from the dumps, in order.
  std::map<std::string, ExpectedNotice> expected;
  std::size_t next = 0;
  std::string message;
  int refusals = 0;
  for (const std::string& line : run.lines()) {
    if (line.starts_with("error: \"")) message = line.substr(8, line.size() - 9);
    if (line.starts_with("log: Error, ")) ++refusals;
    if (!line.starts_with("paymentC: \"")) continue;
    ASSERT_LT(next, amounts.size());
    ASSERT_EQ(message, kAccepted) << "withdrawal " << next + 1;
    const std::string receipt = line.substr(11, line.size() - 12);
    ASSERT_TRUE(std::regex_match(receipt, std::regex("RFX[0-9]{18}"))) << receipt;
    ASSERT_EQ(expected.count(receipt), 0u) << "receipt shown twice: " << receipt;
    expected[receipt] = expected_notice(receipt, amounts[next++], Holdings{}, profile);
  }
  ASSERT_EQ(next, amounts.size()) << "withdrawals whose receipt was shown";
  EXPECT_GT(refusals, kWithdrawals / 6) << "the relay failed too few posts for the test to mean much";

  std::string problem;
  const std::vector<ExpectedNotice> relayed = relay_notices(read_file(partner.notices_file()), problem);
  ASSERT_EQ(problem, "");
  std::map<std::string, int> arrivals;
  for (const ExpectedNotice& n : relayed) {
    auto it = expected.find(n.receipt);
    ASSERT_NE(it, expected.end()) << "a notice no withdrawal made: " << n.receipt;
    EXPECT_EQ(n.fields, it->second.fields) << n.receipt;
    ++arrivals[n.receipt];
  }
  for (const auto& [receipt, notice] : expected) EXPECT_GE(arrivals[receipt], 1) << "never arrived: " << receipt;
  int twice = 0;
  for (const auto& [receipt, n] : arrivals) twice += n > 1 ? 1 : 0;
  std::printf("%d withdrawals, %d relay refusals retried, %d notices arrived more than once\n", kWithdrawals, refusals,
              twice);

  std::string error;
  const auto values = read_store(store, error);
  ASSERT_TRUE(values) << error;
  EXPECT_TRUE(outbox_notices(*values, problem).empty()) << "delivered notices still in the outbox";
  EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace faults
