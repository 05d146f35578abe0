/*
 * Drives parse_command_line through a helper that gathers the status, the flags and both output
 * texts in one value. The tests cover a normal parse, repeated options, help and version, and
 * usage errors.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell {
namespace {

struct Parsed {
  int status;
  CommandLine line;
  std::string out, err;
};

Parsed parse(std::vector<const char*> args) {
  // The parser skips argv[0], so without a program name the first real argument would be lost.
  args.insert(args.begin(), "qzt-miner");
  Parsed p;
  shell::StringTextOut out, err;
  p.status = parse_command_line(static_cast<int>(args.size()), args.data(), p.line, out, err);
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(CommandLine, GivesOnlyTheFlagsThatWereGiven) {
  Parsed p = parse({"--headless", "--script", "-", "--fps", "30", "--content-base=https://c.example"});
  EXPECT_EQ(p.status, -1);
  EXPECT_TRUE(p.line.flags.headless);
  EXPECT_EQ(p.line.flags.script, "-");
  // Only fps and content-base are in the map, since headless and script have their own fields.
  EXPECT_EQ(p.line.flags.flags.size(), 2u);
  EXPECT_EQ(p.line.flags.flags.at("fps"), "30");
  EXPECT_EQ(p.line.flags.flags.at("content-base"), "https://c.example");
  // An absent script stays unset, which differs from one given as an empty text.
  EXPECT_FALSE(parse({}).line.flags.script.has_value());
  EXPECT_FALSE(p.line.flags.purchase_test_menu);
  EXPECT_FALSE(p.line.flags.verbose);
  // Giving a switch twice is no error.
  Parsed window = parse({"--purchase-test-menu", "--verbose", "--verbose"});
  ASSERT_EQ(window.status, -1) << window.err;
  EXPECT_TRUE(window.line.flags.purchase_test_menu);
  EXPECT_TRUE(window.line.flags.verbose);
}

TEST(CommandLine, ARepeatedOptionTakesItsLastValue) {
  // Mixes both ways of writing a value and puts other options between the two --fps, so the last
  // value must win whatever its form or distance.
  Parsed p = parse({"--culture", "en-US", "--culture=de-DE", "--headless", "--headless", "--script", "a", "--script",
                    "b", "--fps", "30", "--content-base", "https://c.example", "--fps", "7"});
  ASSERT_EQ(p.status, -1) << p.err;
  EXPECT_EQ(p.line.flags.flags.at("culture"), "de-DE");
  EXPECT_EQ(p.line.flags.flags.at("fps"), "7");
  EXPECT_EQ(p.line.flags.flags.at("content-base"), "https://c.example");
  EXPECT_TRUE(p.line.flags.headless);
  EXPECT_EQ(p.line.flags.script, "b");
  // These two are stored outside the map, so their overwriting needs a check of its own.
  Parsed shots =
      parse({"--screenshot", "a.png", "--screenshot", "b.png", "--dump-on-exit", "x", "--dump-on-exit", "y"});
  ASSERT_EQ(shots.status, -1) << shots.err;
  EXPECT_EQ(shots.line.flags.screenshot, "b.png");
  EXPECT_EQ(shots.line.flags.dump_on_exit, "y");
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputWithStatusZero) {
  Parsed help = parse({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--content-base"), std::string::npos);
  EXPECT_NE(help.out.find("QZT_CONTENT_BASE"), std::string::npos);
  EXPECT_TRUE(help.err.empty());
  EXPECT_EQ(parse({"-h"}).out, help.out);
  // Help is found between other options, and the arguments around it do not change the text.
  EXPECT_EQ(parse({"--headless", "--help", "--fps", "30"}).out, help.out);
  Parsed version = parse({"--version"});
  EXPECT_EQ(version.status, 0);
  // Only the start is compared, because the version itself comes from the build.
  EXPECT_TRUE(version.out.starts_with("qzt-miner ")) << version.out;
}

TEST(CommandLine, UsageErrorsExitTwoWithAMessage) {
  struct Case {
    std::vector<const char*> args;
    std::string message;
  };
  // `--fps --headless` must not take the switch as its value, and `--help --bogus` shows that an
  // error wins over help.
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
    EXPECT_EQ(p.status, 2) << c.args[0];
    EXPECT_EQ(p.err, "qzt-miner: " + c.message + "\nRun qzt-miner --help for the options.\n");
    // Holds for the --help case too, because help is printed only after every argument has been
    // accepted.
    EXPECT_TRUE(p.out.empty());
  }
}

}  // namespace
}  // namespace shell
