/*
 * Feeds literal scripts to parse_script and checks the commands or the error that comes back.
 * Scripts meant to be good go through parsed and bad ones through error_of; either records a
 * failure and returns an empty result when the parse goes the other way. Many checks pick commands
 * by position, so a line added to a script shifts the indexes that follow it.
 */
#include "shell/scenario_script.h"

#include <gtest/gtest.h>

#include <bit>

namespace shell {
namespace {

// Uses ADD_FAILURE because the fatal ASSERT macros work only in functions that return void.
Script parsed(std::string_view text) {
  auto r = parse_script(text);
  if (!r) ADD_FAILURE() << "line " << r.error().line << ": " << r.error().reason;
  return r ? r.value() : Script{};
}

// The mirror of parsed: a script that parses is the failure, and it is printed because there is no
// error to show.
ScriptError error_of(std::string_view text) {
  auto r = parse_script(text);
  if (r) {
    ADD_FAILURE() << "expected an error in: " << text;
    return {};
  }
  return r.error();
}

TEST(ScenarioScript, SkipsBlanksAndCommentsAndKeepsLineNumbersAndText) {
  const Script s = parsed("# a demo\n\n  pref set zan5 float 1.3\r\n   # indented comment\n\tstart\n");
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].line, 3);
  EXPECT_EQ(s.commands[0].source, "  pref set zan5 float 1.3") << "without the CR";
  EXPECT_EQ(s.commands[1].op, Op::Start);
  EXPECT_EQ(s.commands[1].line, 5);
}

TEST(ScenarioScript, ReadsEveryCommand) {
  const Script s = parsed(
      "pref set a int -7\npref set b float 0x3F8CCCCD\npref set c string \"x y\"\npref save\nstart\nframes 12\n"
      "wait 1.5\ntap Buttonscript.Rules\ncall Buttonscript.QuitButtonOK\ntype Withdrawscript.amount \"9\"\nkey back\n"
      "buy coins_5\nfail rent_r1 UserCancelled\nsettle\nsettle 2.5\nrestart\ndump\n"
      "expect text \"kelbm5miner(Clone)\" \"6E-05 QZT\"\nexpect match Mainscript.date \"[A-Z][a-z]{2} .*\"\n"
      "expect shown Home\nexpect hidden Quit\nexpect count \"kelbm5miner(Clone)\" 3\nexpect pref balbit float 1.5\n"
      "expect saved name missing\nexpect log \"a\\tb\"\nexpect nolog never\nexpect ended\nexpect running\n");
  // In script order, one entry for each line, so an index here is also the index into c below. A
  // new command needs its entry at the same place.
  const std::vector<Op> ops = {Op::PrefSet,      Op::PrefSet,     Op::PrefSet,      Op::PrefSave,    Op::Start,
                               Op::Frames,       Op::Wait,        Op::Tap,          Op::Call,        Op::Type,
                               Op::KeyBack,      Op::Buy,         Op::Fail,         Op::Settle,      Op::Settle,
                               Op::Restart,      Op::Dump,        Op::ExpectText,   Op::ExpectMatch, Op::ExpectShown,
                               Op::ExpectHidden, Op::ExpectCount, Op::ExpectPref,   Op::ExpectSaved, Op::ExpectLog,
                               Op::ExpectNolog,  Op::ExpectEnded, Op::ExpectRunning};
  // Fatal, because the loop and the checks after it index both lists.
  ASSERT_EQ(s.commands.size(), ops.size());
  for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(s.commands[i].op, ops[i]) << s.commands[i].source;
  const auto& c = s.commands;
  EXPECT_EQ(c[0].value.kind, ScriptValue::Kind::Int);
  EXPECT_EQ(c[0].value.int_value, -7);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(c[1].value.float_value), 0x3F8CCCCDu);
  EXPECT_EQ(c[2].value.string_value, "x y");
  EXPECT_EQ(c[5].count, 12);
  EXPECT_EQ(c[6].seconds.frames(60), 90);
  EXPECT_EQ(c[7].target.text, "Buttonscript.Rules");
  // The bare target here and the quoted one of c[17] show that the flag reaches the command.
  EXPECT_FALSE(c[7].target.quoted);
  EXPECT_EQ(c[8].name, "Buttonscript.QuitButtonOK");
  EXPECT_EQ(c[9].text, "9");
  EXPECT_EQ(c[12].reason, platform::FailureReason::UserCancelled);
  EXPECT_EQ(c[13].seconds.value(), 10) << "settle waits at most 10 s by default";
  EXPECT_EQ(c[14].seconds.value(), 2.5);
  EXPECT_TRUE(c[17].target.quoted);
  EXPECT_EQ(c[17].text, "6E-05 QZT");
  // The pattern has to cover the whole text: "Dec" fits the letter classes, and ".*" takes
  // everything after the blank.
  EXPECT_TRUE(c[18].regex->matches_whole("Dec 23, 2026 14:07"));
  EXPECT_EQ(c[21].count, 3);
  EXPECT_EQ(c[23].value.kind, ScriptValue::Kind::Missing);
  // The script holds a backslash and a t, which the parser has turned into a real tab.
  EXPECT_EQ(c[24].text, "a\tb");
}

// Bits are compared for the NaN, which equals nothing under ==, and for -0, which == would not
// tell from 0.
TEST(ScenarioScript, FloatsAreTheNearestFloatOrExactBits) {
  const Script s =
      parsed("pref set a float 1.3\npref set b float 0x7FC00001\npref set c float -0\npref set d float 1e-5\n");
  EXPECT_EQ(s.commands[0].value.float_value, 1.3f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(s.commands[1].value.float_value), 0x7FC00001u) << "a NaN keeps its payload";
  EXPECT_EQ(std::bit_cast<std::uint32_t>(s.commands[2].value.float_value), 0x80000000u);
  EXPECT_EQ(s.commands[3].value.float_value, 0.00001f);
}

TEST(ScenarioScript, QuotedWordsTakeEscapes) {
  // The raw string hands the backslashes to the parser untouched. The last two escapes are a
  // surrogate pair that must join into a single character of four UTF-8 bytes.
  const Script s = parsed(R"(pref set k string "q\"b\\s\nl\u00e9\ud83d\ude00")");
  EXPECT_EQ(s.commands[0].value.string_value, "q\"b\\s\nl\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(quote_text("q\"b\\s\nt\tc\x01"), R"("q\"b\\s\nt\tc\u0001")");
  // What dump prints can be pasted back into a script: the quoting reads back as the text.
  const std::string text = "a\"b\\c\nd\r\ne\tf\x01g\x7F\xC3\xA9";
  const Script back = parsed("pref set k string " + quote_text(text) + "\n");
  EXPECT_EQ(back.commands[0].value.string_value, text);
}

// Rows cover exact and broken results: 0.35 s at 60 fps is exactly 21 frames and must not become
// 22, while 0.001 s is 0.06 of a frame and 0.15 s at 7 fps is 1.05, which round up to 1 and 2. The
// last row takes the longest wait allowed.
TEST(ScenarioScript, WaitRoundsUpInExactArithmetic) {
  const struct {
    const char* seconds;
    int fps;
    std::int64_t frames;
  } rows[] = {{"0", 60, 0},     {"0.1", 60, 6}, {"1.5", 60, 90}, {"0.001", 60, 1},
              {"0.35", 60, 21}, {"1", 7, 7},    {"0.15", 7, 2},  {"1000000000", 1000, 1'000'000'000'000}};
  for (const auto& r : rows) {
    const Script s = parsed(std::string("start\nwait ") + r.seconds + "\n");
    EXPECT_EQ(s.commands[1].seconds.frames(r.fps), r.frames) << r.seconds << " at " << r.fps;
  }
}

// Only repeat counts are numbers to the engine; long digit runs elsewhere are characters to match.
TEST(ScenarioScript, LongDigitRunsOutsideCountsAreFine) {
  // The last pattern passes two layers of escaping: four backslashes here are two in the script
  // and one in the pattern, where it makes the brace literal. The pattern before it gets the same
  // effect from a character class.
  const Script s = parsed(
      "start\n"
      "expect match Withdrawscript.paymentC \"RFX203879190415073207\"\n"
      "expect match Withdrawscript.paymentC \"RFX[0-9]{18}\"\n"
      "expect match Withdrawscript.paymentC \"[{]123456789012}\"\n"
      "expect match Withdrawscript.paymentC \"1 \\\\{12345678901\"\n");
  ASSERT_EQ(s.commands.size(), 5u);
  EXPECT_TRUE(s.commands[1].regex->matches_whole("RFX203879190415073207"));
  EXPECT_TRUE(s.commands[2].regex->matches_whole("RFX203879190415073207"));
  EXPECT_TRUE(s.commands[3].regex->matches_whole("{123456789012}"));
  EXPECT_TRUE(s.commands[4].regex->matches_whole("1 {12345678901"));
}

// Patterns that make a backtracking engine run for minutes or overflow its stack: a linear-time
// engine answers at once, and a pattern over the length bound is refused.
TEST(ScenarioScript, NoPatternRunsAwayOrOverflows) {
  // The texts matched below lack the final b or y, so a backtracking engine would try every way of
  // splitting the run before giving up.
  const Script s = parsed("start\nexpect match Home \"(a*)*b\"\nexpect match Home \"(x+x+)+y\"\n");
  EXPECT_FALSE(s.commands[1].regex->matches_whole(std::string(30, 'a')));
  EXPECT_FALSE(s.commands[2].regex->matches_whole(std::string(5000, 'x')));
  // 2048 opening and 2048 closing brackets make exactly 4096 characters, the longest pattern
  // taken. The nested empty groups match the empty text.
  const std::string nested = std::string(kMaxPatternLength / 2, '(') + std::string(kMaxPatternLength / 2, ')');
  EXPECT_TRUE(parsed("start\nexpect match Home \"" + nested + "\"\n").commands[1].regex->matches_whole(""));
  // Both patterns have 100000 characters, one flat and one deeply nested, and both must be stopped
  // by the length check with the same reason.
  for (const std::string& pattern : {std::string(100000, 'a'), std::string(50000, '(') + std::string(50000, ')')}) {
    const ScriptError e = error_of("start\nexpect match Home \"" + pattern + "\"\n");
    EXPECT_EQ(e.line, 2);
    EXPECT_EQ(e.reason, "a bad regular expression: longer than 4096 characters");
  }
}

TEST(ScenarioScript, BadLinesNameTheLineAndTheReason) {
  // Several rows sit just past a limit: 1000000001 frames, 2147483648 as an int, ten decimals of a
  // second and nine hex digits. The row with 9999999999.999999999 is there for the digits that
  // overflow 64 bits, not just the limit on seconds.
  const struct {
    const char* text;
    int line;
    const char* reason;
  } cases[] = {
      {"frames 3\n", 1, "only pref set and pref save may come before start"},
      {"expect pref a int 1\nstart\n", 1, "only pref set"},
      {"start\nstart\n", 2, "start may come only once"},
      {"start\njump\n", 2, "unknown command \"jump\""},
      {"start\n\"start\"\n", 2, "never quoted"},
      {"start\nframes -1\n", 2, "N must be a whole number"},
      {"start\nframes 1.5\n", 2, "N must be a whole number"},
      {"start\nframes 1000000001\n", 2, "N must be a whole number from 0 to 1000000000"},
      {"start\nframes\n", 2, "expected: frames N"},
      {"start\nframes 1 2\n", 2, "expected: frames N"},
      {"start\nwait 1,5\n", 2, "seconds must be a decimal"},
      {"start\nwait -1\n", 2, "seconds must be a decimal"},
      {"start\nwait 1.\n", 2, "seconds must be a decimal"},
      {"start\nwait 0.0000000001\n", 2, "at most 9 decimals"},
      {"start\nwait 1000000001\n", 2, "must not pass 1000000000"},
      {"start\nwait 9999999999.999999999\n", 2, "must not pass 1000000000"},
      {"pref set a int 2147483648\n", 1, "32-bit range"},
      {"pref set a int 1.0\n", 1, "32-bit range"},
      {"pref set a float 1,3\n", 1, "a float must be a decimal"},
      {"pref set a float 0x123456789\n", 1, "at most 8 hexadecimal"},
      {"pref set a float +1\n", 1, "a float must be"},
      {"pref set a double 1\n", 1, "unknown value kind \"double\""},
      {"pref set a missing\n", 1, "unknown value kind \"missing\""},
      {"pref set a int\n", 1, "expected a kind and one value"},
      {"start\nexpect pref a missing 1\n", 2, "nothing after \"missing\""},
      {"start\nkey home\n", 2, "the only key is back"},
      {"start\nfail coins_5 Bored\n", 2, "unknown failure reason \"Bored\""},
      {"start\ncall Buttonscript\n", 2, "expected Component.Operation"},
      {"start\ncall .Op\n", 2, "expected Component.Operation"},
      {"start\nexpect text Home\n", 2, "expected: expect text TARGET"},
      {"start\nexpect match Home \"([a-z\"\n", 2, "a bad regular expression"},
      {"start\nexpect match Home \"(a)\\\\1\"\n", 2, "a bad regular expression: invalid escape sequence"},
      {"start\nexpect match Home \"a{1,1001}\"\n", 2, "a bad regular expression: invalid repetition size"},
      {"start\nexpect match Home \"((a{1000}){1000}){1000}\"\n", 2, "a bad regular expression"},
      {"start\nexpect colour Home red\n", 2, "unknown expectation \"colour\""},
      {"start\nexpect\n", 2, "expect what?"},
      {"start\ntype x \"abc\n", 2, "no closing quote"},
      {"start\ntype x \"a\"b\n", 2, "a blank must follow a closing quote"},
      {"start\ntype x a\"b\n", 2, "a quote inside a word"},
      {"start\ntype x \"\\q\"\n", 2, "unknown escape \\q"},
      {"start\ntype x \"\\u12\"\n", 2, "four hexadecimal digits"},
      {"start\ntype x \"\\ud83d\"\n", 2, "without its low half"},
      {"start\ntype x \"\\ude00\"\n", 2, "lone low surrogate"},
      {"start\nsettle 1 2\n", 2, "expected: settle [SECONDS]"},
  };
  for (const auto& c : cases) {
    const ScriptError e = error_of(c.text);
    EXPECT_EQ(e.line, c.line) << c.text;
    // A search for a fragment, so that the rest of a message, such as the offending word or the
    // engine's own text, need not be repeated in the table.
    EXPECT_NE(e.reason.find(c.reason), std::string::npos) << c.text << ": " << e.reason;
  }
}

}  // namespace
}  // namespace shell
