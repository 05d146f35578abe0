#include "shell/default_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace shell {
namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultPathsTest, TheStoreFollowsXdgDataHomeAndFallsBackToTheHomeFolder) {
  ScopedEnv home("HOME", "/home/ada");
  struct Case {
    const char* xdg_data_home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/ada", "/data/ada/qzt-miner/prefs.sqlite"},
      {nullptr, "/home/ada/.local/share/qzt-miner/prefs.sqlite"},
      {"", "/home/ada/.local/share/qzt-miner/prefs.sqlite"},
      // A relative value is to be ignored, not resolved against wherever the app started.
      {"relative/data", "/home/ada/.local/share/qzt-miner/prefs.sqlite"},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
    EXPECT_EQ(default_store_path(), c.expected) << (c.xdg_data_home ? c.xdg_data_home : "(unset)");
  }
}

}  // namespace
}  // namespace shell
