// A link goes to the desktop's browser as xdg-open's one argument, exactly as written: no shell
// reads it. A stand-in xdg-open on PATH writes the arguments it was given into a named pipe that
// the test reads: the read waits for the stand-in, however late a loaded machine runs it.
#include "shell/window/link_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace shell::window {
namespace {

namespace fs = std::filesystem;

class LinkOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qzt-link-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(::mkfifo((dir_ / "args").c_str(), 0600), 0);
    const fs::path fake = dir_ / "xdg-open";
    // One line per argument, then their count, in one opening of the pipe.
    std::ofstream(fake) << "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; printf '%s\\n' \"$#\"; } > '"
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
  // What the next stand-in wrote: opening the pipe waits for it to start, reading for it to end.
  std::string arguments() {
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
  ASSERT_TRUE(open_in_browser(address, log_));  // else nothing writes to the pipe
  EXPECT_EQ(arguments(), address + "\n1\n");
  ASSERT_FALSE(lines_->lines().empty());
  EXPECT_EQ(lines_->lines().back(), "Opening " + address);
}

TEST_F(LinkOpenerTest, AnAddressThatIsNotHttpIsRefusedAndNothingStarts) {
  EXPECT_FALSE(open_in_browser("file:///etc/passwd", log_));
  ASSERT_FALSE(lines_->lines().empty());
  EXPECT_EQ(lines_->lines().back(), "Link not opened: file:///etc/passwd is not an http or https address");
  // The first stand-in to write is the one for the next link: none started for the refused one.
  ASSERT_TRUE(open_in_browser("https://a.test/", log_));
  EXPECT_EQ(arguments(), "https://a.test/\n1\n");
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
