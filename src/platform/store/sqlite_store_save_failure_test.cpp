// Saves that fail (full disk, write error, read-only file or folder) log one line, keep every change in
// memory for the next save and leave what earlier saves made persistent as it was.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include "platform/store/sqlite_store.h"
#include "platform/store/store_test_support.h"
#include "platform/testing/read_only_path.h"
#include "platform/testing/small_file_system.h"

namespace platform::store {
namespace {

using testing::open_store;
using testing::TempDir;

// One way of making writes fail. Each may be impossible where the tests run: then the test
// is skipped with the reason.
class Fault {
 public:
  virtual ~Fault() = default;
  // Called with the empty folder the store will live in.
  virtual std::string prepare(const std::string& /*folder*/) { return {}; }
  virtual std::string before_open(const std::string& /*path*/) { return {}; }
  virtual void after_open() {}
  virtual void lift() = 0;
  // What the log line must give as the cause.
  virtual std::string cause() const = 0;
};

// The process may write no file beyond 64 KiB: an I/O error, as a failing disk gives.
class FileSizeLimit final : public Fault {
 public:
  void after_open() override {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Without this the kernel ends the process instead of failing the write.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{64 * 1024, old_.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    armed_ = true;
  }
  void lift() override {
    if (!armed_) return;
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
    armed_ = false;
  }
  ~FileSizeLimit() override { lift(); }
  std::string cause() const override { return "disk I/O error (File too large)"; }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
  bool armed_ = false;
};

// A file system of 256 KiB in a mount namespace of this process; lifted by growing it.
class FullDisk final : public Fault {
 public:
  std::string prepare(const std::string& folder) override {
    const auto mounted = disk_.mount(folder, "256k");
    return mounted ? std::string() : mounted.error().message;
  }
  void lift() override {
    const auto grown = disk_.resize("16m");
    ASSERT_TRUE(grown) << grown.error().message;
  }
  std::string cause() const override { return "database or disk is full (No space left on device)"; }

 private:
  platform::testing::SmallFileSystem disk_;
};

// The database file or its folder made read-only before the app starts (by its mode, or for
// root by the immutable flag).
class ReadOnly final : public Fault {
 public:
  enum class Target { File, Folder };
  explicit ReadOnly(Target target) : target_(target) {}
  std::string before_open(const std::string& path) override {
    const bool file = target_ == Target::File;
    const auto made =
        read_only_.make(file ? path : path.substr(0, path.rfind('/')), file ? 0400 : 0500, file ? 0600 : 0700);
    return made ? std::string() : made.error().message;
  }
  void lift() override { read_only_.lift(); }
  std::string cause() const override {
    return std::string(target_ == Target::File ? "the file" : "its folder") + " is not writable (" +
           read_only_.reason() + ")";
  }

 private:
  Target target_;
  platform::testing::ReadOnlyPath read_only_;
};

enum class FaultKind { FileSizeLimit, FullDisk, ReadOnlyFile, ReadOnlyFolder };
enum class Ending { NextSaveSucceeds, AppEndsWithoutSaving };

std::unique_ptr<Fault> make_fault(FaultKind kind) {
  switch (kind) {
    case FaultKind::FileSizeLimit: return std::make_unique<FileSizeLimit>();
    case FaultKind::FullDisk: return std::make_unique<FullDisk>();
    case FaultKind::ReadOnlyFile: return std::make_unique<ReadOnly>(ReadOnly::Target::File);
    case FaultKind::ReadOnlyFolder: return std::make_unique<ReadOnly>(ReadOnly::Target::Folder);
  }
  return nullptr;
}

class SaveFailureTest : public ::testing::TestWithParam<std::tuple<FaultKind, Ending>> {};

TEST_P(SaveFailureTest, FailedSaveLogsKeepsTheChangesAndSparesEarlierSaves) {
  const auto [kind, ending] = GetParam();
  TempDir dir;
  const std::string folder = dir.file("store");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // Declared after the folder, so the fault is undone before the folder goes.
  auto fault = make_fault(kind);
  if (std::string why = fault->prepare(folder); !why.empty()) GTEST_SKIP() << why;
  const std::string path = folder + "/prefs.sqlite";
  {
    auto store = open_store(path);
    ASSERT_TRUE(store);
    store->set_int("kept", 1);
    store->set_string("name", "saved before");
    ASSERT_EQ(store->save(), SaveResult::Saved);
  }
  if (std::string why = fault->before_open(path); !why.empty()) GTEST_SKIP() << why;

  Log log;
  auto lines = std::make_shared<MemorySink>();
  log.add_sink(lines);
  auto store = open_store(path);
  ASSERT_TRUE(store);
  store->set_log(&log);
  fault->after_open();
  const std::string big(1 << 20, 'b');
  store->set_int("kept", 2);
  store->set_string("big", big);
  store->set_float("nan", std::bit_cast<float>(0x7FC0BEEFu));

  const std::string line =
      "preference store " + path + ": save failed, 3 changed values kept for the next save: " + fault->cause();
  EXPECT_EQ(store->save(), SaveResult::Failed);
  EXPECT_EQ(store->save(), SaveResult::Failed);
  ASSERT_EQ(lines->lines().size(), 2u);
  EXPECT_EQ(lines->lines()[0], line);
  EXPECT_EQ(lines->lines()[1], line);
  EXPECT_EQ(store->get_int("kept"), 2);
  EXPECT_EQ(store->get_string("big"), big);
  EXPECT_EQ(std::get<std::int32_t>(*store->find_saved("kept")), 1);
  EXPECT_EQ(store->find_saved("big"), nullptr);

  fault->lift();
  if (ending == Ending::NextSaveSucceeds) {
    EXPECT_EQ(store->save(), SaveResult::Saved);
    EXPECT_EQ(lines->lines().size(), 2u) << lines->lines().back();
    ASSERT_NE(store->find_saved("big"), nullptr);
  }
  store.reset();

  auto reopened = open_store(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->get_string("name"), "saved before");
  if (ending == Ending::NextSaveSucceeds) {
    EXPECT_EQ(reopened->get_int("kept"), 2);
    EXPECT_EQ(reopened->get_string("big"), big);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(reopened->get_float("nan")), 0x7FC0BEEFu);
  } else {
    EXPECT_EQ(reopened->get_int("kept"), 1);
    EXPECT_EQ(reopened->find("big"), nullptr);
    EXPECT_EQ(reopened->find("nan"), nullptr);
  }
}

std::string fault_case_name(const ::testing::TestParamInfo<SaveFailureTest::ParamType>& info) {
  const char* fault[] = {"FileSizeLimit", "FullDisk", "ReadOnlyFile", "ReadOnlyFolder"};
  const char* ending[] = {"NextSaveSucceeds", "AppEndsWithoutSaving"};
  return std::string(fault[static_cast<int>(std::get<0>(info.param))]) + "_" +
         ending[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFailureTest,
                         ::testing::Combine(::testing::Values(FaultKind::FileSizeLimit, FaultKind::FullDisk,
                                                              FaultKind::ReadOnlyFile, FaultKind::ReadOnlyFolder),
                                            ::testing::Values(Ending::NextSaveSucceeds, Ending::AppEndsWithoutSaving)),
                         fault_case_name);

}  // namespace
}  // namespace platform::store
