// Saves that fail while the real app runs: the disk fills up, the process may write no more, or
// the store file is read-only. The app goes on (frames run, a purchase grants, a withdrawal is
// accepted, all in memory), logs one line per failed save and keeps what it saved before; once
// the fault is lifted, the next save writes everything. If the app is killed before that, the
// file holds what it held before the fault.
//
// The test lifts a fault while the app waits in `settle` for answers that the partner holds back
// (--delay), so the script's next save comes after the lift.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "app_run.h"
#include "miner_ledger.h"
#include "partner_process.h"
#include "platform/testing/read_only_path.h"
#include "platform/testing/small_file_system.h"
#include "store_file.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using partners::testing::PartnerProcess;
using partners::testing::TempDir;

constexpr const char* kMarkerCommand = "fail coins_1 UserCancelled\n";
constexpr const char* kMarkerLine = "log: Purchase of product coins_1 failed due to UserCancelled";

// One way of making the app's saves fail. Each may be impossible where the tests run: then the
// test is skipped with the reason.
class Fault {
 public:
  virtual ~Fault() = default;
  // With the empty folder the store will be made in, before the app starts.
  virtual std::string prepare(const fs::path& /*folder*/) { return {}; }
  // Whether the fault is there from the app's start (else it comes while the app runs).
  virtual bool from_the_start() const { return false; }
  virtual std::string apply(pid_t app, const fs::path& store) = 0;
  virtual void lift(pid_t app, const fs::path& store) = 0;
  // The cause the store's log line gives.
  virtual std::string cause() const = 0;
  // Signals the app must be started with ignored (inherited through exec).
  virtual bool ignores_file_size_signal() const { return false; }
};

// A small file system of the test's own, filled to the last byte while the app runs.
class FullDisk final : public Fault {
 public:
  std::string prepare(const fs::path& folder) override {
    const auto mounted = disk_.mount(folder.string(), "2m");
    if (!mounted) return mounted.error().message;
    folder_ = folder;
    return {};
  }
  std::string apply(pid_t, const fs::path&) override {
    const auto filled = disk_.fill("filler");
    return filled ? std::string() : filled.error().message;
  }
  void lift(pid_t, const fs::path&) override { fs::remove(folder_ / "filler"); }
  std::string cause() const override { return "database or disk is full (No space left on device)"; }

 private:
  platform::testing::SmallFileSystem disk_;
  fs::path folder_;
};

// The app may write no file past 0 bytes from a moment on, as a quota or a failing disk gives:
// every write fails with EFBIG.
class FileSizeLimit final : public Fault {
 public:
  std::string apply(pid_t app, const fs::path&) override {
    rlimit none{0, RLIM_INFINITY};
    return ::prlimit(app, RLIMIT_FSIZE, &none, nullptr) == 0 ? std::string()
                                                             : std::string("prlimit: ") + std::strerror(errno);
  }
  void lift(pid_t app, const fs::path&) override {
    rlimit all{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(app, RLIMIT_FSIZE, &all, nullptr), 0) << std::strerror(errno);
  }
  std::string cause() const override { return "disk I/O error (File too large)"; }
  // Without this the kernel ends the process at its first write instead of failing the write.
  bool ignores_file_size_signal() const override { return true; }
};

// The store file read-only when the app starts: by its mode, or for root, which modes do not
// stop, by the immutable flag.
class ReadOnlyFile final : public Fault {
 public:
  bool from_the_start() const override { return true; }
  std::string apply(pid_t, const fs::path& store) override {
    const auto made = read_only_.make(store.string(), 0400, 0600);
    return made ? std::string() : made.error().message;
  }
  void lift(pid_t, const fs::path&) override { read_only_.lift(); }
  std::string cause() const override { return "the file is not writable (" + read_only_.reason() + ")"; }

 private:
  platform::testing::ReadOnlyPath read_only_;
};

enum class FaultKind { FullDisk, FileSizeLimit, ReadOnlyFile };
enum class Ending { SpaceReturns, AppKilledFirst };

std::unique_ptr<Fault> make_fault(FaultKind kind) {
  switch (kind) {
    case FaultKind::FullDisk: return std::make_unique<FullDisk>();
    case FaultKind::FileSizeLimit: return std::make_unique<FileSizeLimit>();
    case FaultKind::ReadOnlyFile: return std::make_unique<ReadOnlyFile>();
  }
  return nullptr;
}

const Profile kProfile;

std::string profile_lines() {
  return "pref set name string \"" + kProfile.name + "\"\npref set email string \"" + kProfile.email +
         "\"\npref set wallet string \"" + kProfile.wallet + "\"\npref set tag string \"" + kProfile.tag +
         "\"\npref save\n";
}

// Before the fault: a top-up saved. The balance stays whole until the first rental.
const char* kHealthy = "start\nbuy coins_50\nexpect saved balbit float 50\n";

// During the fault: a top-up, a rental and a withdrawal, each granted in memory and none saved;
// frames and the mining tick go on. Five saves fail: two per purchase (its record, its grant)
// and the withdrawal's.
const char* kDuringFault =
    "buy coins_10\n"
    "expect pref balbit float 60\n"
    "expect saved balbit float 50\n"
    "buy rent_r2\n"
    "expect pref zan1 float 1.2\n"
    "expect pref miner2 float 1\n"
    "expect pref m2on string \"ON\"\n"
    "expect saved zan1 missing\n"
    "call Buttonscript.WithdrawalButton\n"
    "type Withdrawscript.amount \"20\"\n"
    "call Withdrawscript.WithdrawalPayment\n"
    "expect text Withdrawscript.error \"Withdraw has been successfull, Fee Node: 1 QZT.\"\n"
    "expect saved balbit float 50\n"
    "wait 2.5\n"
    "expect running\n"
    "expect match Mainscript.balance1 \"40\\\\.0000[1-9] QZT\"\n";
constexpr int kFailedSaves = 5;

// After the lift: the next save writes everything kept in memory.
const char* kAfterLift =
    "buy coins_1\n"
    "expect saved zan1 float 1.2\n"
    "expect saved miner2 float 1\n"
    "expect saved m2on string \"ON\"\n"
    "expect saved qzt.platform.purchases.pending string \"\"\n";

class SaveFaultTest : public ::testing::TestWithParam<std::tuple<FaultKind, Ending>> {};

TEST_P(SaveFaultTest, TheAppGoesOnLogsEachFailedSaveAndTheNextGoodSaveWritesEverything) {
  const auto [kind, ending] = GetParam();
  TempDir work;
  const fs::path folder = work.path() / "store";
  fs::create_directory(folder);
  auto fault = make_fault(kind);
  if (std::string why = fault->prepare(folder); !why.empty()) GTEST_SKIP() << why;
  const fs::path store = folder / "prefs.sqlite";
  // Every answer held back: the app's `settle` waits for them while the test acts.
  PartnerProcess partner({"--quiet", "--delay", "3"});
  const std::vector<std::string> args = {"--store",      store.string(),        "--seed",         "11",
                                         "--now",        "2026-12-23T14:07:00", "--content-base", partner.base_url(),
                                         "--relay-base", partner.base_url(),    "--ca-file",      partner.ca_file()};

  std::string script = profile_lines();
  if (fault->from_the_start()) {
    write_file(work.path() / "before.scenario", script + kHealthy);
    AppRun before(work.path() / "before.scenario", args, work.path() / "before.err");
    ASSERT_EQ(before.finish(std::chrono::seconds(30)), 0) << read_file(work.path() / "before.err");
    if (std::string why = fault->apply(0, store); !why.empty()) GTEST_SKIP() << why;
    script = "start\nexpect saved balbit float 50\n";
  } else {
    script += std::string(kHealthy) + kMarkerCommand + "settle 30\n";
  }
  script += std::string(kDuringFault) + kMarkerCommand;
  if (ending == Ending::SpaceReturns) script += std::string("settle 30\n") + kAfterLift;
  write_file(work.path() / "run.scenario", script);

  auto old_handler = fault->ignores_file_size_signal() ? std::signal(SIGXFSZ, SIG_IGN) : SIG_DFL;
  AppRun run(work.path() / "run.scenario", args, work.path() / "run.err");
  if (fault->ignores_file_size_signal()) std::signal(SIGXFSZ, old_handler);
  auto markers = [](int n) {
    return [n](const std::vector<std::string>& lines) {
      return std::count(lines.begin(), lines.end(), std::string(kMarkerLine)) >= n;
    };
  };
  int seen = 0;
  if (!fault->from_the_start()) {
    ASSERT_TRUE(run.read_until(markers(++seen), std::chrono::seconds(30))) << read_file(work.path() / "run.err");
    if (std::string why = fault->apply(run.pid(), store); !why.empty()) GTEST_SKIP() << why;
  }
  ASSERT_TRUE(run.read_until(markers(++seen), std::chrono::seconds(30))) << read_file(work.path() / "run.err");
  if (ending == Ending::SpaceReturns) fault->lift(run.pid(), store);
  const int status = run.finish(std::chrono::seconds(60));
  ASSERT_EQ(describe_status(status), "exit 0") << read_file(work.path() / "run.err");

  // One line per failed save, each naming the file and the cause.
  const std::regex failed_save("log: preference store " +
                               std::regex_replace(store.string(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                               ": save failed, [0-9]+ changed values kept for the next save: (.*)");
  int failures = 0;
  for (const std::string& line : run.lines()) {
    std::smatch m;
    if (!std::regex_match(line, m, failed_save)) continue;
    ++failures;
    EXPECT_EQ(m[1].str(), fault->cause());
  }
  EXPECT_EQ(failures, kFailedSaves);

  ASSERT_EQ(integrity_check(store), "ok");
  std::string error;
  const auto values = read_store(store, error);
  ASSERT_TRUE(values) << error;
  EXPECT_EQ(text_of(*values, "email"), kProfile.email) << "saved before the fault";
  std::string problem;
  const std::vector<ExpectedNotice> outbox = outbox_notices(*values, problem);
  const std::vector<ExpectedNotice> relayed = relay_notices(read_file(partner.notices_file()), problem);
  ASSERT_EQ(problem, "");
  if (ending == Ending::AppKilledFirst) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(float_of(*values, "balbit")), std::bit_cast<std::uint32_t>(50.0f));
    EXPECT_EQ(values->count("zan1"), 0u);
    EXPECT_EQ(values->count("miner2"), 0u);
    EXPECT_TRUE(outbox.empty());
    return;
  }
  // 50 + 10 - 20 + 1, and a little mined income.
  EXPECT_GE(float_of(*values, "balbit"), 41.0f);
  EXPECT_LT(float_of(*values, "balbit"), 41.01f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(float_of(*values, "zan1")), std::bit_cast<std::uint32_t>(1.2f));
  EXPECT_EQ(float_of(*values, "miner2"), 1.0f);
  // The withdrawal's notice: kept in the outbox with the deduction, or already at the relay.
  std::vector<ExpectedNotice> notices = outbox;
  notices.insert(notices.end(), relayed.begin(), relayed.end());
  ASSERT_FALSE(notices.empty()) << "the withdrawal's notice was lost";
  for (const ExpectedNotice& n : notices) {
    EXPECT_EQ(n.fields, expected_notice(n.receipt, 20, Holdings{0, {1}}, kProfile).fields);
  }
}

std::string fault_case_name(const ::testing::TestParamInfo<SaveFaultTest::ParamType>& info) {
  const char* fault[] = {"FullDisk", "FileSizeLimit", "ReadOnlyFile"};
  const char* ending[] = {"SpaceReturns", "AppKilledFirst"};
  return std::string(fault[static_cast<int>(std::get<0>(info.param))]) + "_" +
         ending[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultTest,
                         ::testing::Combine(::testing::Values(FaultKind::FullDisk, FaultKind::FileSizeLimit,
                                                              FaultKind::ReadOnlyFile),
                                            ::testing::Values(Ending::SpaceReturns, Ending::AppKilledFirst)),
                         fault_case_name);

}  // namespace
}  // namespace faults
