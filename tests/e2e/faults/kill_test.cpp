// The real qzt-miner killed with SIGKILL at random moments while it buys, rents, withdraws and
// waits on its store file, and started again on what the kill left, series after series.
//
// After every kill: the file passes SQLite's integrity check, and what it holds (with the
// purchases still on its pending record, which the next start grants) is the state after the
// last operation the run was seen to finish, or after the one in flight as well. A purchase whose
// countdown began is granted exactly once; every withdrawal whose receipt was shown has its
// notice, with the fields it was accepted with, in the outbox or at the relay.
//
// What the run was seen to finish: after each operation the script makes a purchase fail, which
// logs one line; the runner flushes each log line, so a line seen was written before the next
// operation began.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "app_run.h"
#include "miner_ledger.h"
#include "partner_process.h"
#include "store_file.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using partners::testing::PartnerProcess;
using partners::testing::TempDir;

#ifndef QZT_SOAK_FACTOR
#define QZT_SOAK_FACTOR 1
#endif

constexpr int kSeriesPerShard = 13 * QZT_SOAK_FACTOR;
constexpr int kRoundsPerSeries = 10;
constexpr const char* kMarkerCommand = "fail coins_1 UserCancelled\n";
constexpr const char* kMarkerLine = "log: Purchase of product coins_1 failed due to UserCancelled";
constexpr const char* kGrantLine = "log: Countdown: 3";
constexpr const char* kAccepted = "Withdraw has been successfull, Fee Node: 1 QZT.";
// Virtual seconds outside the operations' own: the start, its two frames and the markers'.
// Nothing after the last operation saves, so however far the run got into its closing wait
// before the kill landed, the file holds no mining from there.
constexpr double kUncountedSeconds = 60;
// The closing wait: far longer than any kill takes to land on a loaded machine (minutes of
// real time), so a run never ends by itself, and long enough that a save in it would show.
constexpr const char* kClosingWait = "wait 3600000\n";
// Series a shard may add when its kills have not yet hit both kinds of operation in flight; a
// busy machine makes the test land its kills later, after an operation's save more often.
constexpr int kExtraSeries = 4 * kSeriesPerShard;

struct Mode {
  bool partner;  // the relay and content server: a partner, or nothing listening
  int shard;
};

// Names the case in test listings, instead of its bytes.
void PrintTo(const Mode& mode, std::ostream* out) {
  *out << (mode.partner ? "partner" : "no relay") << ", shard " << mode.shard;
}

std::string mode_name(const ::testing::TestParamInfo<Mode>& info) {
  return std::string(info.param.partner ? "Partner" : "NoRelay") + std::to_string(info.param.shard);
}

std::vector<Op> generate_ops(std::mt19937& rng, Holdings at, bool partner) {
  std::uniform_int_distribution<int> count(4, 10);
  std::uniform_int_distribution<int> pick(0, 99);
  std::vector<Op> ops;
  for (int n = count(rng); n > 0; --n) {
    const int p = pick(rng);
    Op op;
    if (p < 28) {
      op = {Op::Kind::TopUp, kTopUpAmounts[static_cast<std::size_t>(pick(rng)) % kTopUpAmounts.size()]};
    } else if (p < 50) {
      op = {Op::Kind::Rent, pick(rng) % kTierCount};
    } else if (p < 75) {
      // Mostly amounts the balance covers; now and then one under the minimum or over the
      // balance by more than any mining could add.
      const int kind = pick(rng);
      if (at.coins >= 10 && kind < 75) {
        op = {Op::Kind::Withdraw, 10 + pick(rng) % static_cast<int>(std::min<long long>(at.coins - 9, 40))};
      } else if (kind < 88) {
        op = {Op::Kind::Withdraw, static_cast<int>(at.coins) + 2 + pick(rng) % 20};
      } else {
        op = {Op::Kind::Withdraw, pick(rng) % 10};
      }
    } else if (p < 88 || !partner) {
      op = {Op::Kind::Wait, 1 + pick(rng) % 60};
    } else {
      op = {Op::Kind::Settle, 0};
    }
    at = op.applied(at);
    ops.push_back(op);
  }
  return ops;
}

// What one killed run printed, split at its markers: window 0 is the start, window i the
// output of operation i, the last window what came after the last marker seen.
struct Seen {
  std::vector<std::vector<std::string>> windows;
  int markers() const { return static_cast<int>(windows.size()) - 1; }
  int grants(std::size_t window) const {
    int n = 0;
    for (const std::string& line : windows[window]) n += line == kGrantLine ? 1 : 0;
    return n;
  }
  // The text of a dumped label in the window, if it was shown.
  std::optional<std::string> label(std::size_t window, const std::string& name) const {
    const std::string prefix = name + ": \"";
    for (const std::string& line : windows[window])
      if (line.starts_with(prefix) && line.back() == '"')
        return line.substr(prefix.size(), line.size() - prefix.size() - 1);
    return std::nullopt;
  }
};

Seen split(const std::vector<std::string>& lines) {
  Seen seen;
  seen.windows.emplace_back();
  for (const std::string& line : lines) {
    if (line == kMarkerLine) {
      seen.windows.emplace_back();
    } else {
      seen.windows.back().push_back(line);
    }
  }
  return seen;
}

class KillTest : public ::testing::TestWithParam<Mode> {};

TEST_P(KillTest, EveryKillLeavesTheLastFinishedOperationOrTheOneInFlight) {
  const Mode mode = GetParam();
  TempDir work;
  std::optional<PartnerProcess> partner;
  if (mode.partner) partner.emplace(std::vector<std::string>{"--quiet"});
  const std::string base = partner ? partner->base_url() : "https://127.0.0.1:1";
  std::mt19937 rng(static_cast<unsigned>(7919 * (mode.shard + 1) + (mode.partner ? 104729 : 0)));
  std::uniform_int_distribution<int> delay_us(0, 3000);
  const Profile profile;
  std::set<std::string> earlier_receipts;  // of earlier series, still at the relay
  int kills = 0, in_flight_kept = 0, in_flight_lost = 0, self_ended = 0;
  std::uint64_t seed = static_cast<std::uint64_t>(mode.shard) * 100000 + (mode.partner ? 50000 : 0);

  for (int series = 0; series < kSeriesPerShard ||
                       (series < kSeriesPerShard + kExtraSeries && (in_flight_kept == 0 || in_flight_lost == 0));
       ++series) {
    const fs::path store = work.path() / ("series" + std::to_string(series)) / "prefs.sqlite";
    Holdings expected;
    std::map<std::string, ExpectedNotice> known;
    double virtual_seconds = 0;
    int pending_grants = 0;
    bool profile_saved = false;

    for (int round = 0; round < kRoundsPerSeries; ++round) {
      SCOPED_TRACE("series " + std::to_string(series) + ", round " + std::to_string(round));
      const std::vector<Op> ops = generate_ops(rng, expected, mode.partner);
      std::string script;
      if (!profile_saved) {
        script += "pref set name string \"" + profile.name + "\"\npref set email string \"" + profile.email +
                  "\"\npref set wallet string \"" + profile.wallet + "\"\npref set tag string \"" + profile.tag +
                  "\"\npref save\n";
      }
      // Two frames: the purchases a kill left undelivered are granted in the second.
      script += std::string("start\nframes 2\n") + kMarkerCommand;
      for (const Op& op : ops) script += op.script() + kMarkerCommand;
      script += kClosingWait;
      const fs::path script_file = work.path() / "round.scenario";
      write_file(script_file, script);
      std::vector<std::string> args = {
          "--store", store.string(), "--seed", std::to_string(++seed), "--now", "2026-12-23T14:07:00", "--content-base",
          base,      "--relay-base", base};
      if (partner) args.insert(args.end(), {"--ca-file", partner->ca_file()});

      AppRun run(script_file, args, work.path() / "stderr.txt");
      const int markers_before_kill = std::uniform_int_distribution<int>(0, static_cast<int>(ops.size()) + 1)(rng);
      // No limit in real time: the run cannot end before the kill unless it fails, which ends
      // its output.
      run.read_until([&](const std::vector<std::string>& lines) {
        return std::count(lines.begin(), lines.end(), std::string(kMarkerLine)) >= markers_before_kill;
      });
      // Half the kills follow the marker at once, most likely before the next operation's save.
      if (const int delay = delay_us(rng); delay % 2 == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
      const int status = run.kill_and_drain();
      if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
        ++self_ended;
        FAIL() << "the run ended by itself (" << describe_status(status)
               << "): " << read_file(work.path() / "stderr.txt");
      }
      ++kills;
      const Seen seen = split(run.lines());
      const bool started = seen.markers() >= 1;
      const int done = started ? seen.markers() - 1 : 0;  // operations seen finished

      // The operations seen finished: the ledger follows them, and each withdrawal's dump
      // shows whether it was accepted and under which receipt.
      Holdings at = expected;
      if (started) {
        ASSERT_EQ(seen.grants(0), pending_grants) << "purchases granted again at the start";
      }
      for (int i = 0; i < done; ++i) {
        const Op& op = ops[static_cast<std::size_t>(i)];
        const std::size_t window = static_cast<std::size_t>(i) + 1;
        if (op.kind == Op::Kind::TopUp || op.kind == Op::Kind::Rent) {
          const int granted = op.applied(at) == at ? 0 : 1;
          ASSERT_EQ(seen.grants(window), granted) << "countdowns of operation " << i + 1;
        }
        if (op.kind == Op::Kind::Withdraw) {
          const auto message = seen.label(window, "error");
          ASSERT_TRUE(message) << "withdrawal " << i + 1 << " dumped no message";
          ASSERT_EQ(*message == kAccepted, op.accepted(at))
              << *message << " for " << op.value << " with " << describe(at);
          if (op.accepted(at)) {
            const auto receipt = seen.label(window, "paymentC");
            ASSERT_TRUE(receipt && std::regex_match(*receipt, std::regex("RFX[0-9]{18}")))
                << "receipt of withdrawal " << i + 1;
            ASSERT_EQ(known.count(*receipt), 0u) << "receipt shown twice: " << *receipt;
            known[*receipt] = expected_notice(*receipt, op.value, at, profile);
          }
        }
        at = op.applied(at);
        virtual_seconds += op.seconds();
      }
      const std::optional<Op> in_flight = started && done < static_cast<int>(ops.size())
                                              ? std::optional<Op>(ops[static_cast<std::size_t>(done)])
                                              : std::nullopt;
      virtual_seconds += kUncountedSeconds + (in_flight ? in_flight->seconds() : 0);
      // A countdown seen for the operation in flight: its purchase was recorded, so it counts.
      const bool grant_seen = in_flight && seen.grants(seen.windows.size() - 1) > 0 &&
                              (in_flight->kind == Op::Kind::TopUp || in_flight->kind == Op::Kind::Rent);

      // The file as the kill left it.
      platform::store::PrefMap values;
      if (fs::exists(store)) {
        ASSERT_EQ(integrity_check(store), "ok");
        std::string error;
        auto read = read_store(store, error);
        ASSERT_TRUE(read) << error;
        values = std::move(*read);
      }
      const FileHoldings file = read_holdings(values);
      ASSERT_EQ(file.problem, "");
      const double bound = kMostMinedPerSecond * virtual_seconds + 1e-3;
      ASSERT_LT(bound, 0.9) << "a series this long would let mining blur the whole coins";
      auto matches = [&](const Holdings& h) {
        const double mined = mined_beyond(file, h.coins);
        return file.holdings.slots == h.slots && mined > -1e-3 && mined <= bound;
      };
      std::optional<Holdings> held;
      bool took_in_flight = false;
      if (matches(at) && !grant_seen) {
        held = at;
      } else if (in_flight && matches(in_flight->applied(at))) {
        held = in_flight->applied(at);
        took_in_flight = !(*held == at);
      }
      ASSERT_TRUE(held) << "the file holds a balance of " << file.balance << " with " << file.pending_top_ups
                        << " QZT of top-ups pending and " << describe_slots(file.holdings.slots)
                        << "; after the last finished operation: " << describe(at)
                        << (in_flight ? "; with the one in flight: " + describe(in_flight->applied(at)) : "")
                        << (grant_seen ? " (its countdown was seen)" : "");
      if (in_flight && !(in_flight->applied(at) == at)) ++(took_in_flight ? in_flight_kept : in_flight_lost);

      // Notices: every known one in the outbox or at the relay, with its fields; one of a
      // receipt never shown only for a withdrawal in flight that the file kept.
      std::string problem;
      std::vector<ExpectedNotice> notices = outbox_notices(values, problem);
      ASSERT_EQ(problem, "");
      const std::size_t in_outbox = notices.size();
      if (partner) {
        std::vector<ExpectedNotice> relayed = relay_notices(read_file(partner->notices_file()), problem);
        ASSERT_EQ(problem, "");
        notices.insert(notices.end(), relayed.begin(), relayed.end());
      }
      const bool withdrawal_in_flight = took_in_flight && in_flight->kind == Op::Kind::Withdraw;
      std::set<std::string> present;
      std::optional<std::string> learned;
      for (std::size_t n = 0; n < notices.size(); ++n) {
        const ExpectedNotice& notice = notices[n];
        const char* where = n < in_outbox ? "in the outbox" : "at the relay";
        if (n >= in_outbox && earlier_receipts.contains(notice.receipt)) continue;
        present.insert(notice.receipt);
        if (auto it = known.find(notice.receipt); it != known.end()) {
          ASSERT_EQ(notice.fields, it->second.fields) << "notice " << notice.receipt << " " << where;
          continue;
        }
        ASSERT_TRUE(withdrawal_in_flight)
            << "a notice of a withdrawal the file does not hold, " << where << ": " << notice.receipt;
        ASSERT_TRUE(!learned || *learned == notice.receipt)
            << "two unknown notices: " << *learned << ", " << notice.receipt;
        ASSERT_EQ(notice.fields, expected_notice(notice.receipt, in_flight->value, at, profile).fields)
            << "notice of the withdrawal in flight " << where;
        learned = notice.receipt;
      }
      for (const auto& [receipt, notice] : known) ASSERT_TRUE(present.contains(receipt)) << "notice lost: " << receipt;
      ASSERT_EQ(learned.has_value(), withdrawal_in_flight) << "the withdrawal in flight left no notice";
      if (learned) known[*learned] = expected_notice(*learned, in_flight->value, at, profile);

      expected = *held;
      pending_grants = file.pending_grants;
      profile_saved = !text_of(values, "email").empty();
      if (profile_saved) {
        ASSERT_EQ(text_of(values, "email"), profile.email);
      }
    }
    for (const auto& [receipt, notice] : known) earlier_receipts.insert(receipt);
  }
  std::printf("%d kills; %d hit an operation in flight whose effect the file kept, %d one it did not have yet\n", kills,
              in_flight_kept, in_flight_lost);
  EXPECT_EQ(self_ended, 0);
  EXPECT_GT(in_flight_kept, 0) << "no kill landed after an operation's save and before its marker";
  EXPECT_GT(in_flight_lost, 0) << "no kill landed inside an operation before its save";
}

INSTANTIATE_TEST_SUITE_P(Shards, KillTest,
                         ::testing::Values(Mode{false, 0}, Mode{false, 1}, Mode{false, 2}, Mode{false, 3},
                                           Mode{true, 0}, Mode{true, 1}, Mode{true, 2}, Mode{true, 3}),
                         mode_name);

}  // namespace
}  // namespace faults
