// The partner server that a desktop start brings up: the real qzt-partners, on a free port.

#include "shell/local_partners.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace shell {
namespace {

int port_of(const std::string& base) { return std::stoi(base.substr(base.rfind(':') + 1)); }

// The state folder carries the process id, so test processes running side by side don't share
// certificates or a lock file. Tests within one process reuse the path, and TearDown empties it
// between them.
class LocalPartnersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = std::filesystem::temp_directory_path() / ("qzt-local-partners-" + std::to_string(::getpid()));
    std::filesystem::create_directories(state);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);  // the server keeps its CA there
  }
  void TearDown() override { std::filesystem::remove_all(state); }
  std::filesystem::path state;
};

TEST_F(LocalPartnersTest, AnotherBaseAddressIsLeftAlone) {
  Settings settings;
  settings.content_base = "https://example.org";
  settings.relay_base = std::string(kDefaultBase);
  LocalPartners partners;
  // One address off the default is enough to keep a server from being started, even though
  // relay_base still holds it. The empty note means there is nothing to report.
  EXPECT_EQ(partners.arrange(settings, std::filesystem::path(QZT_PARTNERS_EXE).parent_path(), state), "");
  EXPECT_FALSE(partners.started());
  EXPECT_EQ(settings.content_base, "https://example.org");
  EXPECT_EQ(settings.ca_file, "");
}

TEST_F(LocalPartnersTest, AStartedServerIsTrustedUsedForBothAddressesAndEndsWithTheApp) {
  Settings settings;
  settings.content_base = settings.relay_base = std::string(kDefaultBase);
  // Lives outside the block so that the port can be probed again after the destructor of partners
  // has run.
  int port = 0;
  {
    LocalPartners partners;
    const std::string note = partners.start_server(QZT_PARTNERS_EXE, settings);
    ASSERT_TRUE(partners.started()) << note;
    EXPECT_TRUE(settings.content_base.starts_with("https://127.0.0.1:")) << settings.content_base;
    EXPECT_EQ(settings.relay_base, settings.content_base);
    EXPECT_EQ(settings.ca_file, (state / "qzt-miner" / "partners" / "ca.pem").string());
    EXPECT_TRUE(std::filesystem::is_regular_file(settings.ca_file));
    port = port_of(settings.content_base);
    EXPECT_TRUE(loopback_port_listens(port));
  }
  EXPECT_FALSE(loopback_port_listens(port)) << "the server ended with its owner";
}

TEST_F(LocalPartnersTest, AProgramThatNeverListensLeavesTheSettingsAsTheyWere) {
  Settings settings;
  settings.content_base = settings.relay_base = std::string(kDefaultBase);
  LocalPartners partners;
  // /bin/true can be run but exits at once, so this reaches the wait for a listening port rather
  // than a failed launch.
  const std::string note = partners.start_server("/bin/true", settings);
  EXPECT_NE(note.find("did not start listening"), std::string::npos) << note;
  EXPECT_EQ(settings.content_base, kDefaultBase);
  EXPECT_EQ(settings.ca_file, "");
}

// Another qzt-partners holds the state folder throughout (making its certificates, as far as
// this one can tell): the start is tried twice and then said to be busy, settings untouched.
TEST_F(LocalPartnersTest, AStateFolderKeptBusyIsToldApartAndLeavesTheSettingsAsTheyWere) {
  const std::filesystem::path folder = state / "qzt-miner" / "partners";
  std::filesystem::create_directories(folder);
  // O_CLOEXEC matters here: a flock lock belongs to the open file description, so a descriptor
  // inherited by the launched server would keep the folder locked even after the close below.
  const int lock = ::open((folder / "partners.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  Settings settings;
  settings.content_base = settings.relay_base = std::string(kDefaultBase);
  LocalPartners partners;
  const std::string note = partners.start_server(QZT_PARTNERS_EXE, settings);
  ::close(lock);
  EXPECT_NE(note.find("found its state folder busy"), std::string::npos) << note;
  EXPECT_FALSE(partners.started());
  EXPECT_EQ(settings.content_base, kDefaultBase);
  EXPECT_EQ(settings.ca_file, "");
}

}  // namespace
}  // namespace shell
