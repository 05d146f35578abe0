// What the real app does when its surroundings work against it: a backlog of hundreds of notices,
// a relay that redirects its posts, a second app that comes at the store by another path.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "app_run.h"
#include "miner_ledger.h"
#include "partner_process.h"
#include "platform/store/sqlite_store.h"
#include "store_file.h"
#include "withdrawal/notice_outbox.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using partners::testing::PartnerProcess;
using partners::testing::TempDir;

constexpr const char* kOnboarded = "pref set IsFirst int 1\npref set IsSecond int 1\npref set IsThird int 1\n";

// Arguments for one run on `store`. A single partner serves as both content server and relay, and
// the seed and clock are fixed, so runs differ only in store, partner and script. The CA file is
// passed only when the partner names one.
std::vector<std::string> app_args(const fs::path& store, const PartnerProcess& relay) {
  std::vector<std::string> args = {"--store",      store.string(),        "--seed",         "3",
                                   "--now",        "2026-12-23T14:07:00", "--content-base", relay.base_url(),
                                   "--relay-base", relay.base_url()};
  if (!relay.ca_file().empty()) args.insert(args.end(), {"--ca-file", relay.ca_file()});
  return args;
}

// A store whose outbox holds `count` notices, as a relay down for long leaves it.
void make_backlog(const fs::path& store, int count) {
  // An ASSERT that fails here leaves only this helper, so the caller has to check HasFatalFailure
  // before it goes on.
  std::string error;
  auto opened_prefs = platform::store::SqliteStore::open(store.string());
  if (!opened_prefs) error = opened_prefs.error().message;
  std::unique_ptr<platform::store::SqliteStore> prefs = opened_prefs ? std::move(opened_prefs).value() : nullptr;
  ASSERT_TRUE(prefs) << error;
  app::NoticeOutbox outbox(*prefs);
  for (int i = 0; i < count; ++i) {
    // Adding i to a nine-digit base keeps every receipt distinct and at 18 digits: i = 7 gives
    // RFX100000007987654321. The coins below run from 10 to 59, so i = 73 gives 10 + 23 = 33.
    const std::string receipt = "RFX" + std::to_string(100000000 + i) + "987654321";
    outbox.keep(app::Notice{receipt,
                            {{"apps", "ada@example.test"},
                             {"uid", "Ondrell : QZT Vantor Miner"},
                             {"coins", std::to_string(10 + i % 50) + " QZT"},
                             {"address", "QZTwallet42 + 7"},
                             {"miner", "SN: " + receipt + "<br>R1: 0<br>R2: 0<br>R3: 0<br>R4: 0<br>"}},
                            0});
  }
  // One save writes the whole backlog. The store object is destroyed on return, which matters
  // because the app is about to open the same file.
  ASSERT_EQ(prefs->save(), platform::SaveResult::Saved);
}

// Reads the notices still in the store's outbox. It returns a value, so it cannot use ASSERT; an
// unreadable store gives an empty list together with a recorded failure, and a caller that expects
// an empty outbox still fails.
std::vector<ExpectedNotice> pending_in(const fs::path& store) {
  std::string error, problem;
  const auto values = read_store(store, error);
  EXPECT_TRUE(values) << error;
  if (!values) return {};
  auto notices = outbox_notices(*values, problem);
  EXPECT_EQ(problem, "");
  return notices;
}

TEST(HardeningTest, FiveHundredPendingNoticesAllArriveAndEveryFailureSaysWhy) {
  TempDir work;
  const fs::path store = work.path() / "prefs.sqlite";
  constexpr int kNotices = 500;
  make_backlog(store, kNotices);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  // The relay refuses about a fifth of the posts, so 500 notices need roughly 500 / 0.8 = 625
  // attempts, some 125 of them failures.
  PartnerProcess relay({"--quiet", "--relay-fail-ratio", "0.2", "--seed", "20261225"});
  // The loop below makes 400 settles; at four posts each that leaves room for 1600 attempts, well
  // over the number needed. Every tenth turn adds a wait, 40 in all, or 2400 virtual seconds for
  // retries.
  std::string script = std::string(kOnboarded) + "start\n";
  // Each settle hands the app the answers of the posts out (four at most), and the frame after it
  // posts the next ones; the waits let the retries of refused ones fall due.
  for (int i = 0; i < 400; ++i) script += i % 10 == 9 ? "settle 10\nwait 60\n" : "settle 10\n";
  write_file(work.path() / "backlog.scenario", script);
  AppRun run(work.path() / "backlog.scenario", app_args(store, relay), work.path() / "stderr.txt");
  ASSERT_EQ(describe_status(run.finish(std::chrono::seconds(150))), "exit 0") << read_file(work.path() / "stderr.txt");

  // Each "Error, " line is followed by its cause, and no cause is left empty.
  int failures = 0;
  std::map<std::string, int> causes;
  const std::vector<std::string>& lines = run.lines();
  // Checks the lines in pairs: an error line must have a successor, and that successor must name a
  // notice and give a cause.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("log: Error, ")) continue;
    ++failures;
    ASSERT_LT(i + 1, lines.size());
    const std::string& next = lines[i + 1];
    const std::size_t at = next.find(" not delivered: ");
    ASSERT_TRUE(next.starts_with("log: Notice RFX") && at != std::string::npos) << next;
    // The separator " not delivered: " is 16 characters long, so the cause starts right after it.
    const std::string cause = next.substr(at + 16);
    EXPECT_FALSE(cause.empty()) << next;
    ++causes[cause];
  }
  // The bound is 50 failures, well under the 125 or so expected, so chance alone should not trip
  // it.
  EXPECT_GT(failures, kNotices / 10) << "the relay failed too few posts for the test to mean much";
  for (const auto& [cause, n] : causes) std::printf("%5d failed attempts: %s\n", n, cause.c_str());

  std::string problem;
  const std::vector<ExpectedNotice> relayed = relay_notices(read_file(relay.notices_file()), problem);
  ASSERT_EQ(problem, "");
  // A set, because what counts is that each receipt arrived: a notice relayed twice must not make
  // up for one that is absent.
  std::set<std::string> arrived;
  for (const ExpectedNotice& n : relayed) arrived.insert(n.receipt);
  EXPECT_EQ(arrived.size(), static_cast<std::size_t>(kNotices));
  EXPECT_TRUE(pending_in(store).empty()) << "delivered notices still in the outbox";
}

TEST(HardeningTest, ARelayThatRedirectsItsPostsDeliversNothingAndTheNoticeStaysPending) {
  // Clients commonly turn a POST into a GET on 301, while 307 keeps the method and the body, so
  // the two codes would lead a client that follows them to different requests.
  for (const char* code : {"301", "307"}) {
    SCOPED_TRACE(code);
    TempDir work;
    const fs::path store = work.path() / "prefs.sqlite";
    // The redirect's target is a working partner of its own, so a notice that followed the
    // redirect would leave a trace there.
    PartnerProcess elsewhere({"--quiet", "--http"});
    PartnerProcess relay(
        {"--quiet", "--http", "--redirect",
         std::string("/mailondrell/mail.php=") + code + ":" + elsewhere.base_url() + "/mailondrell/mail.php"});
    // The withdrawal is taken from the balance even though its notice cannot be delivered: 40 - 12
    // = 28 must already be in the saved store while the screen shows the notice as waiting.
    write_file(work.path() / "redirected.scenario", std::string(kOnboarded) + R"S(pref set balbit float 40
start
settle 10
call Buttonscript.WithdrawalButton
type Withdrawscript.amount "12"
call Withdrawscript.WithdrawalPayment
settle 10
expect text Withdrawscript.noticeStatus "Notice waiting to be sent; the app keeps trying."
expect saved balbit float 28
)S");
    AppRun run(work.path() / "redirected.scenario", app_args(store, relay), work.path() / "stderr.txt");
    ASSERT_EQ(describe_status(run.finish(std::chrono::seconds(60))), "exit 0") << read_file(work.path() / "stderr.txt");
    bool cause_logged = false;
    for (const std::string& line : run.lines())
      cause_logged |= line.find(std::string(" not delivered: HTTP/1.1 ") + code) != std::string::npos;
    EXPECT_TRUE(cause_logged) << "the redirect's status is the cause";
    EXPECT_FALSE(fs::exists(elsewhere.notices_file())) << "the other host received the notice";
    // The notice must survive the run in the outbox; exactly one also shows that the failed
    // attempt did not store it a second time.
    EXPECT_EQ(pending_in(store).size(), 1u);
  }
}

// The first app is this test holding the store as the app does; the second is the real app,
// whose top-up would overwrite the first one's balance at its save.
TEST(HardeningTest, ASecondAppIsRefusedWhateverPathLeadsItToTheStore) {
  // Each case would get past a guard that trusts the lock file's name alone: a link gives the
  // store another name, and a deleted lock file can be created anew while the first holder still
  // has the old one.
  const struct {
    const char* name;
    const char* path;  // by which the second app comes
    bool lock_file_deleted;
  } cases[] = {
      {"through a symlink", "links/prefs.sqlite", false},
      {"after the lock file is deleted", "prefs.sqlite", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    const fs::path store = work.path() / "prefs.sqlite";
    std::string error;
    auto opened_first = platform::store::SqliteStore::open(store.string());
    if (!opened_first) error = opened_first.error().message;
    std::unique_ptr<platform::store::SqliteStore> first = opened_first ? std::move(opened_first).value() : nullptr;
    ASSERT_TRUE(first) << error;
    // The first store object stays open from here until its reset, so the second app meets a store
    // that is in use.
    first->set_float("balbit", 5.0f);
    ASSERT_EQ(first->save(), platform::SaveResult::Saved);
    fs::create_directory(work.path() / "links");
    fs::create_symlink(store, work.path() / "links" / "prefs.sqlite");
    // Removed only after the first store has been opened and saved, so its holder keeps running
    // without the file on disk.
    if (c.lock_file_deleted) fs::remove(store.string() + ".lock");

    PartnerProcess content({"--quiet", "--http"});
    // The purchase gives the second app something to save: had it been let in, the balance would
    // no longer be the first app's.
    write_file(work.path() / "second.scenario", std::string(kOnboarded) + "start\nbuy coins_50\nwait 4\n");
    std::vector<std::string> args = app_args(work.path() / c.path, content);
    AppRun second(work.path() / "second.scenario", args, work.path() / "stderr.txt");
    // The exit status alone could stand for another failure, so the message on standard error is
    // checked as well.
    EXPECT_EQ(describe_status(second.finish(std::chrono::seconds(30))), "exit 2");
    EXPECT_NE(read_file(work.path() / "stderr.txt").find("is in use by another running instance of the app"),
              std::string::npos)
        << read_file(work.path() / "stderr.txt");

    // The holder must still be able to save after the refused start; the new value, 10 instead of
    // 5, tells this save from the earlier one.
    first->set_float("balbit", 10.0f);
    EXPECT_EQ(first->save(), platform::SaveResult::Saved);
    // Closes the store before the file is read back and checked.
    first.reset();
    const auto values = read_store(store, error);
    ASSERT_TRUE(values) << error;
    // An exact comparison is fine here, since a float holds 10 without rounding.
    EXPECT_EQ(float_of(*values, "balbit"), 10.0f) << "the first app's save stands";
    EXPECT_EQ(integrity_check(store), "ok");
  }
}

}  // namespace
}  // namespace faults
