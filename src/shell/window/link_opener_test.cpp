// A link goes to the desktop's browser as xdg-open's one argument, exactly as written: no shell
// reads it. A stand-in xdg-open on PATH writes down the arguments it was given.
#include "shell/window/link_opener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace shell::window {
namespace {

namespace fs = std::filesystem;

class LinkOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qzt-link-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path fake = dir_ / "xdg-open";
    // One line per argument, then a marker line written last, so a reader never sees half.
    std::ofstream(fake) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                        << (dir_ / "args.tmp").string() << "'\nprintf '%s\\n' \"$#\" >> '"
                        << (dir_ / "args.tmp").string() << "'\nmv '" << (dir_ / "args.tmp").string() << "' '"
                        << (dir_ / "args").string() << "'\n";
    fs::permissions(fake, fs::perms::owner_all);
    old_path_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
    log_.add_sink(lines_);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // The stand-in runs on its own; its file appears once it is done (at most 20 s on a loaded machine).
  std::string arguments() {
    for (int i = 0; i < 2000 && !fs::exists(dir_ / "args"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(dir_ / "args");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  std::string old_path_;
  platform::Log log_;
  std::shared_ptr<platform::MemorySink> lines_ = std::make_shared<platform::MemorySink>();
};

TEST_F(LinkOpenerTest, TheAddressGoesToXdgOpenAsItsOneArgumentUnchanged) {
  const std::string address = "https://a.test/x;echo$(id)&y='1'";
  EXPECT_TRUE(open_in_browser(address, log_));
  EXPECT_EQ(arguments(), address + "\n1\n");
  ASSERT_FALSE(lines_->lines().empty());
  EXPECT_EQ(lines_->lines().back(), "Opening " + address);
}

TEST_F(LinkOpenerTest, AnAddressThatIsNotHttpIsRefusedAndNothingStarts) {
  EXPECT_FALSE(open_in_browser("file:///etc/passwd", log_));
  ASSERT_FALSE(lines_->lines().empty());
  EXPECT_EQ(lines_->lines().back(), "Link not opened: file:///etc/passwd is not an http or https address");
  EXPECT_FALSE(fs::exists(dir_ / "args"));
}

TEST_F(LinkOpenerTest, WithoutAnXdgOpenTheLinkSaysItCannotBeOpened) {
  ::setenv("PATH", dir_.string().c_str(), 1);
  fs::remove(dir_ / "xdg-open");
  const auto opened = open_in_browser("https://127.0.0.1:41234/vantorminer/terms/terms.txt", log_);
  ASSERT_FALSE(opened);
  EXPECT_TRUE(opened.error().is(platform::ErrorKind::NotFound)) << opened.error().message;
  ASSERT_FALSE(lines_->lines().empty());
  EXPECT_EQ(lines_->lines().back(),
            "Link not opened: https://127.0.0.1:41234/vantorminer/terms/terms.txt: "
            "xdg-open cannot be started: No such file or directory");
  const Notice notice = link_notice("https://127.0.0.1:41234/vantorminer/terms/terms.txt", opened.error());
  EXPECT_NE(notice.text.find("https://127.0.0.1:41234/vantorminer/terms/terms.txt"), std::string::npos);
}

}  // namespace
}  // namespace shell::window
