#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell {
namespace {

// On a usage error line keeps its defaults and err is filled; otherwise err stays empty, and out
// is filled only for help or version.
struct Parsed {
  int status;
  CommandLine line;
  std::string out, err;
};

// As shell_main acts on it: -1 to go on, else the exit status with what it printed.
Parsed parse(std::vector<const char*> args) {
  // The parser skips argv[0], so without this name the first argument of each test would be lost.
  args.insert(args.begin(), "qzt-miner");
  // status has no initial value; both paths below set it.
  Parsed p;
  auto line = parse_command_line(static_cast<int>(args.size()), args.data());
  if (!line) {
    p.status = 2;
    p.err = usage_error_text(line.error());
    return p;
  }
  p.line = line.value();
  p.status = p.line.action == CommandLine::Action::Run ? -1 : 0;
  if (p.line.action == CommandLine::Action::Help) p.out = help_text();
  if (p.line.action == CommandLine::Action::Version) p.out = version_text();
  return p;
}

// Asks for presence, not for a value, since an option that takes none is stored with an empty
// text.
bool given(const Parsed& p, const char* name) { return p.line.flags.contains(name); }

TEST(CommandLine, GivesOnlyTheFlagsThatWereGiven) {
  // Mixes the forms an option can have: without a value, with the value following, with it joined,
  // and with a lone dash as the value.
  Parsed p = parse({"--headless", "--script", "-", "--fps", "30", "--content-base=https://c.example"});
  EXPECT_EQ(p.status, -1);
  EXPECT_TRUE(given(p, "headless"));
  EXPECT_EQ(p.line.flags.at("script"), "-");
  // The count shows that values such as "-" and "30" were consumed and did not become entries of
  // their own.
  EXPECT_EQ(p.line.flags.size(), 4u);
  EXPECT_EQ(p.line.flags.at("fps"), "30");
  EXPECT_EQ(p.line.flags.at("content-base"), "https://c.example");
  EXPECT_FALSE(given(parse({}), "script"));
  EXPECT_FALSE(given(p, "purchase-test-menu"));
  EXPECT_FALSE(given(p, "verbose"));
  Parsed window = parse({"--purchase-test-menu", "--verbose", "--verbose"});
  ASSERT_EQ(window.status, -1) << window.err;
  EXPECT_TRUE(given(window, "purchase-test-menu"));
  EXPECT_TRUE(given(window, "verbose"));
}

TEST(CommandLine, ARepeatedOptionTakesItsLastValue) {
  // The repeats mix the following and the joined form, and other options stand between the two
  // --fps, so the last value must win whatever the form or distance.
  Parsed p = parse({"--culture", "en-US", "--culture=de-DE", "--headless", "--headless", "--script", "a", "--script",
                    "b", "--fps", "30", "--content-base", "https://c.example", "--fps", "7"});
  ASSERT_EQ(p.status, -1) << p.err;
  EXPECT_EQ(p.line.flags.at("culture"), "de-DE");
  EXPECT_EQ(p.line.flags.at("fps"), "7");
  EXPECT_EQ(p.line.flags.at("content-base"), "https://c.example");
  EXPECT_TRUE(given(p, "headless"));
  EXPECT_EQ(p.line.flags.at("script"), "b");
  Parsed shots =
      parse({"--screenshot", "a.png", "--screenshot", "b.png", "--dump-on-exit", "x", "--dump-on-exit", "y"});
  ASSERT_EQ(shots.status, -1) << shots.err;
  EXPECT_EQ(shots.line.flags.at("screenshot"), "b.png");
  EXPECT_EQ(shots.line.flags.at("dump-on-exit"), "y");
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputWithStatusZero) {
  Parsed help = parse({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--content-base"), std::string::npos);
  EXPECT_NE(help.out.find("QZT_CONTENT_BASE"), std::string::npos);
  EXPECT_TRUE(help.err.empty());
  EXPECT_EQ(parse({"-h"}).out, help.out);
  // Help wins over a run even among other valid options, and its text does not depend on them.
  EXPECT_EQ(parse({"--headless", "--help", "--fps", "30"}).out, help.out);
  Parsed version = parse({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("qzt-miner ")) << version.out;
}

TEST(CommandLine, UsageErrorsExitTwoWithAMessage) {
  struct Case {
    std::vector<const char*> args;
    std::string message;
  };
  // "--fps --headless" must not take the second option as the value of the first. The last row
  // shows that --help does not hide a mistake after it.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--fps"}, "--fps needs a value"},
      {{"--fps", "--headless"}, "--fps needs a value"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"extra"}, "unexpected argument \"extra\": every option starts with --"},
      {{"--", "--headless"}, "unexpected argument \"--\": every option starts with --"},
      {{"--help", "--bogus"}, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.args);
    // Naming the case by its first argument needs every row to have at least one.
    EXPECT_EQ(p.status, 2) << c.args[0];
    EXPECT_EQ(p.err, "qzt-miner: " + c.message + "\nRun qzt-miner --help for the options.\n");
    EXPECT_TRUE(p.out.empty());
  }
}

}  // namespace
}  // namespace shell
