/*
 * Checks where the config file is looked for, how TOML values turn into text and what the errors
 * say. The path and parse tests work on plain strings; only the last one uses the file system.
 */
#include "shell/config_file.h"

#include <gtest/gtest.h>

#include <fstream>

namespace shell {
namespace {

TEST(ConfigFile, PathFollowsXdgConfigHomeThenHome) {
  EXPECT_EQ(config_file_path("/xdg", "/home/u"), std::filesystem::path("/xdg/qzt-miner/config.toml"));
  EXPECT_EQ(config_file_path("relative", "/home/u"), std::filesystem::path("/home/u/.config/qzt-miner/config.toml"))
      << "a relative XDG_CONFIG_HOME is ignored";
  EXPECT_EQ(config_file_path(nullptr, "/home/u"), std::filesystem::path("/home/u/.config/qzt-miner/config.toml"));
  EXPECT_EQ(config_file_path(nullptr, nullptr), std::nullopt);
}

TEST(ConfigFile, GivesEveryValueAsText) {
  // The four values are a string, an integer, a float and a local date-time, so each conversion
  // branch runs once.
  const auto values = parse_config_text(
      "content-base = \"https://content.example\"\nfps = 30\nscale = 1.5\nnow = 2026-12-23T14:07:00\n", "config.toml");
  ASSERT_TRUE(values);
  const ConfigValues& v = values.value();
  EXPECT_EQ(v.at("content-base"), "https://content.example");
  EXPECT_EQ(v.at("fps"), "30");
  EXPECT_EQ(v.at("scale"), "1.5");
  EXPECT_EQ(v.at("now"), "2026-12-23T14:07:00");
}

TEST(ConfigFile, ErrorsNameTheFileAndWhatIsWrong) {
  // The first case is a syntax error, so its message carries the line number. headless is refused
  // because it is no layered setting, although the command line knows it.
  const struct {
    const char* text;
    const char* part;
  } cases[] = {
      {"fps = = 3", "config.toml:1:"},
      {"colour = \"red\"", "unknown setting \"colour\""},
      {"headless = true", "unknown setting \"headless\""},
      {"fps = true", "fps must be a string or a number"},
      {"[content]\nbase = \"x\"", "unknown setting \"content\""},
      {"now = 2026-12-23T14:07:00Z", "takes no offset"},
  };
  for (const auto& c : cases) {
    const auto values = parse_config_text(c.text, "config.toml");
    ASSERT_FALSE(values) << c.text;
    EXPECT_NE(values.error().message.find(c.part), std::string::npos) << c.text << ": " << values.error().message;
  }
}

TEST(ConfigFile, AMissingFileGivesNothingAndAFolderIsAnError) {
  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("qzt-config-" + std::to_string(::getpid()));
  // Makes a folder with the file's name: it exists, so it passes the check for a missing file, and
  // then the read must fail.
  std::filesystem::create_directories(dir / "config.toml");
  const auto missing = read_config_file(dir / "absent.toml");
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing.value().empty());
  EXPECT_FALSE(read_config_file(dir / "config.toml"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace shell
