/*
 * Checks number texts, rounding and parsing mostly by tables: a case struct holds an input and the
 * expected result, its operator<< prints it, and one parameterized test body runs over the suites
 * instantiated for it. The balance tests chain the pieces, sending a float through addition,
 * refreshed and float_text one tick after another. Two further tests list inputs without results
 * and hold two implementations to each other: digits by integers against digits by printf, and
 * parse_float against std::from_chars. The two cultures are built on first use and then shared by
 * the text tests.
 */
#include "platform/text/numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <ostream>
#include <random>
#include <stdexcept>

#include "platform/testing/case_names.h"

namespace platform::text {
namespace {

// The function-local static is built at the first call, so no test depends on the order in which
// globals are initialized.
const Culture& en_us() {
  static const Culture c = Culture::invariant_en_us();
  return c;
}

// Keeps its own copy of what Culture::named gives for "de-DE". The tests below rely on its decimal
// separator being a comma.
const Culture& de_de() {
  static const Culture c = *Culture::named("de-DE");
  return c;
}

constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kFloatInf = std::numeric_limits<float>::infinity();
constexpr double kDoubleInf = std::numeric_limits<double>::infinity();

// --- Default decimal text of a 32-bit float --------------------------------------------------

struct FloatCase {
  float value;
  const char* text;
};
// Nine significant digits tell any two floats apart: 64.00008f prints as 64.0000763 and the next
// float as 64.0000839, while the default six digits would show 64.0001 for both.
std::ostream& operator<<(std::ostream& os, const FloatCase& c) {
  return os << std::setprecision(9) << c.value << " -> \"" << c.text << "\"";
}

// Holds no state. It only ties the suites Plain, Rounded, Exponent and NotFinite to the one test
// body below, so a new case needs a table entry and no code.
class FloatText : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatText, InvariantCulture) { EXPECT_EQ(float_text(GetParam().value, en_us()), GetParam().text); }

// 123.456f is really about 123.456001, so its seven digits are 123.4560 and the zero is dropped.
// 1234567 and 9999999 fill all seven integer digits, the most that the plain form takes.
INSTANTIATE_TEST_SUITE_P(Plain, FloatText,
                         ::testing::Values(FloatCase{0.0f, "0"}, FloatCase{-0.0f, "0"}, FloatCase{1.0f, "1"},
                                           FloatCase{-1.0f, "-1"}, FloatCase{2.0f, "2"}, FloatCase{0.5f, "0.5"},
                                           FloatCase{0.1f, "0.1"}, FloatCase{1.1f, "1.1"},
                                           FloatCase{123.456f, "123.456"}, FloatCase{-123.456f, "-123.456"},
                                           FloatCase{0.12346f, "0.12346"}, FloatCase{64.00008f, "64.00008"},
                                           FloatCase{1234567.0f, "1234567"}, FloatCase{9999999.0f, "9999999"}),
                         platform::testing::NameByPrinting());

// Seven significant digits, rounded: the last one is judged on the exact binary value.
INSTANTIATE_TEST_SUITE_P(
    Rounded, FloatText,
    ::testing::Values(FloatCase{1.0f / 3.0f, "0.3333333"}, FloatCase{2.0f / 3.0f, "0.6666667"},
                      FloatCase{-2.0f / 3.0f, "-0.6666667"},
                      // The float after 64.00008f, where a mining tick leaves the balance.
                      FloatCase{64.00008392333984375f, "64.00008"},
                      // 1234.5625 is exactly a tie at the seventh digit: away from zero, not to even.
                      FloatCase{1234.5625f, "1234.563"}, FloatCase{-1234.5625f, "-1234.563"},
                      // One step of float precision below and above a tie.
                      FloatCase{1234.5623779296875f, "1234.562"}, FloatCase{1234.5675048828125f, "1234.568"},
                      // At eight digits these look like ties, but their exact values lie below.
                      FloatCase{1.2345665f, "1.234566"}, FloatCase{-123.45665f, "-123.4566"},
                      FloatCase{0.0006400001f, "0.0006400001"}),
    platform::testing::NameByPrinting());

// Below 0.0001 or with more than seven integer digits the text has an exponent.
INSTANTIATE_TEST_SUITE_P(
    Exponent, FloatText,
    ::testing::Values(FloatCase{0.00001f, "1E-05"}, FloatCase{-0.00001f, "-1E-05"}, FloatCase{0.000015f, "1.5E-05"},
                      // 0.0001f is just below 0.0001, but its rounded value is not.
                      FloatCase{0.0001f, "0.0001"}, FloatCase{-0.0001f, "-0.0001"},
                      FloatCase{0.000099999990197829902172088623046875f, "9.999999E-05"},
                      FloatCase{0.00015f, "0.00015"}, FloatCase{10000000.0f, "1E+07"},
                      FloatCase{12345678.0f, "1.234568E+07"}, FloatCase{-12345678.0f, "-1.234568E+07"},
                      // An exact tie at the seventh digit among the large values, too.
                      FloatCase{12345665.0f, "1.234567E+07"}, FloatCase{12345675.0f, "1.234568E+07"},
                      FloatCase{std::numeric_limits<float>::max(), "3.402823E+38"},
                      FloatCase{std::numeric_limits<float>::min(), "1.175494E-38"},
                      FloatCase{std::numeric_limits<float>::denorm_min(), "1.401298E-45"}),
    platform::testing::NameByPrinting());

// A negative NaN loses its sign in the text, a negative infinity keeps it.
INSTANTIATE_TEST_SUITE_P(NotFinite, FloatText,
                         ::testing::Values(FloatCase{kFloatNaN, "NaN"}, FloatCase{-kFloatNaN, "NaN"},
                                           FloatCase{kFloatInf, "Infinity"}, FloatCase{-kFloatInf, "-Infinity"}),
                         platform::testing::NameByPrinting());

// --- Default decimal text of a 64-bit float --------------------------------------------------

struct DoubleCase {
  double value;
  const char* text;
};
// Seventeen significant digits tell any two doubles apart, so 0.1 + 0.2 prints as
// 0.30000000000000004 and not as 0.3.
std::ostream& operator<<(std::ostream& os, const DoubleCase& c) {
  return os << std::setprecision(17) << c.value << " -> \"" << c.text << "\"";
}

class DoubleText : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleText, InvariantCulture) { EXPECT_EQ(double_text(GetParam().value, en_us()), GetParam().text); }

// 0.1 + 0.2 differs from 0.3 only at the seventeenth digit, so fifteen digits round it to
// 0.300000000000000 and the zeros go. 1234567890123.124755859375 is the double just below the tie
// at .125; it must round down to .12 while the tie itself goes up to .13.
INSTANTIATE_TEST_SUITE_P(Fifteen, DoubleText,
                         ::testing::Values(DoubleCase{0.0, "0"}, DoubleCase{-0.0, "0"}, DoubleCase{0.1 + 0.2, "0.3"},
                                           DoubleCase{1.0 / 3.0, "0.333333333333333"},
                                           DoubleCase{2.0 / 3.0, "0.666666666666667"},
                                           DoubleCase{-2.0 / 3.0, "-0.666666666666667"}, DoubleCase{0.12346, "0.12346"},
                                           DoubleCase{123456789012345.0, "123456789012345"},
                                           // Exactly a tie at the fifteenth digit.
                                           DoubleCase{1234567890123.125, "1234567890123.13"},
                                           DoubleCase{-1234567890123.125, "-1234567890123.13"},
                                           DoubleCase{1234567890123.124755859375, "1234567890123.12"},
                                           // A widened 32-bit balance shows the digits that the float hides.
                                           DoubleCase{static_cast<double>(0.1f), "0.100000001490116"},
                                           DoubleCase{static_cast<double>(0.00001f), "9.99999974737875E-06"}),
                         platform::testing::NameByPrinting());

// 1e15 has sixteen integer digits, one more than the limit, and so takes the exponent form. The
// exponent is padded to two digits, as in E-05, and grows to three where it must, as in E+308 and
// E-324.
INSTANTIATE_TEST_SUITE_P(
    Exponent, DoubleText,
    ::testing::Values(DoubleCase{0.00001, "1E-05"}, DoubleCase{0.0001, "0.0001"}, DoubleCase{1e15, "1E+15"},
                      // Rounding up to sixteen integer digits switches to the exponent form.
                      DoubleCase{999999999999999.875, "1E+15"},
                      DoubleCase{123456789012345678.0, "1.23456789012346E+17"},
                      // A whole number that is exactly a tie, and the double below it.
                      DoubleCase{10000000000000050.0, "1.00000000000001E+16"}, DoubleCase{10000000000000048.0, "1E+16"},
                      DoubleCase{std::numeric_limits<double>::max(), "1.79769313486232E+308"},
                      DoubleCase{-std::numeric_limits<double>::max(), "-1.79769313486232E+308"},
                      DoubleCase{std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
                      DoubleCase{std::numeric_limits<double>::quiet_NaN(), "NaN"}, DoubleCase{kDoubleInf, "Infinity"},
                      DoubleCase{-kDoubleInf, "-Infinity"}),
    platform::testing::NameByPrinting());

// --- Culture ---------------------------------------------------------------------------------

TEST(DecimalTextCulture, SeparatorIsTheCulturesAlsoInTheMantissa) {
  struct Case {
    float value;
    const char* text;
  };
  // The cases cover the separator in the plain form and in the mantissa, and texts such as "1E+07"
  // and "42" that have no fraction and therefore must show no separator.
  for (const Case& c : {Case{0.5f, "0,5"}, Case{-1234.5625f, "-1234,563"}, Case{0.000015f, "1,5E-05"},
                        Case{12345678.0f, "1,234568E+07"}, Case{10000000.0f, "1E+07"}, Case{42.0f, "42"}}) {
    // The cases share one test, so the trace is what names the failing one in the report.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(float_text(c.value, de_de()), c.text);
  }
  EXPECT_EQ(double_text(2.0 / 3.0, de_de()), "0,666666666666667");
  EXPECT_EQ(double_text(1234567.5, de_de()), "1234567,5");  // no group separators
}

// --- The balance as the main screen keeps it -------------------------------------------------

float refreshed(float balance) { return static_cast<float>(round_half_away(static_cast<double>(balance), 5)); }

// The additions have to be made one by one, since each rounds to a float and the errors add up to
// 0.0006400001. A single multiplication by 16 would be exact and show no drift. refreshed scales
// the sum to about 64.00001, drops the fraction and divides 64 by 100000, which narrows to
// 0.00064f again.
TEST(Balance, SixteenR4EarningsShowTheirFloatErrorUntilRounded) {
  float balance = 0.0f;
  for (int slot = 0; slot < 16; ++slot) balance += 0.00004f;
  EXPECT_EQ(float_text(balance, en_us()), "0.0006400001");
  EXPECT_EQ(refreshed(balance), 0.00064f);
  EXPECT_EQ(float_text(refreshed(balance), en_us()), "0.00064");
}

// The first tick is made before the loop, so the nine rounds below bring the count to ten. The
// last balance is 0.0001f, which lies just under 0.0001, yet its text is plain because the form is
// chosen on the rounded value.
TEST(Balance, OneR1SlotShowsExponentFirstAndPlainAfterTenTicks) {
  float balance = refreshed(0.0f + 0.00001f);
  EXPECT_EQ(float_text(balance, en_us()), "1E-05");
  // Each tick is rounded before the next one is added, so the float error cannot build up as it
  // does in the test above.
  for (int tick = 1; tick < 10; ++tick) balance = refreshed(balance + 0.00001f);
  EXPECT_EQ(float_text(balance, en_us()), "0.0001");
}

// 2.000004 scales to about 200000.4, which falls back to 200000 and gives 2. 0.123456 scales to
// about 12345.6, which goes up to 12346 and gives 0.12346.
TEST(Balance, RefreshPutsTheValueBackOnTheFiveDecimalGrid) {
  EXPECT_EQ(refreshed(2.000004f), 2.0f);
  EXPECT_EQ(float_text(refreshed(2.000004f), en_us()), "2");
  EXPECT_EQ(refreshed(0.123456f), 0.12346f);
}

// Floats near 64 lie about 0.0000076 apart, and 64.00008f is really about 64.0000763. Adding
// 0.00001f moves it one step, to about 64.0000839; scaled by 100000 that is 6400008.39, so the
// refresh returns to 6400008 and the starting float.
TEST(Balance, OneR1SlotCannotLift64_00008ButTwoCan) {
  const float start = 64.00008f;
  const float one_tick = start + 0.00001f;
  EXPECT_GT(one_tick, start);             // the tick itself does change the float...
  EXPECT_EQ(refreshed(one_tick), start);  // ...and the refresh takes it back
  // The second addition moves one more step, to about 64.0000916. That scales to 6400009.16 and
  // rounds to 6400009, a new place on the grid, so the gain survives the refresh.
  const float two_slots = (start + 0.00001f) + 0.00001f;
  EXPECT_GT(refreshed(two_slots), start);
  EXPECT_EQ(float_text(refreshed(two_slots), en_us()), "64.00009");
}

// --- Rounding to decimals --------------------------------------------------------------------

struct RoundCase {
  double value;
  int decimals;
  double rounded;
};
// Prints with the stream's default six digits, so 0.49999999999999994 shows as 0.5. In the output
// it differs from the real 0.5 case by its result, 0 instead of 1.
std::ostream& operator<<(std::ostream& os, const RoundCase& c) {
  return os << c.value << " to " << c.decimals << " -> " << c.rounded;
}

class RoundHalfAway : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfAway, Table) {
  const RoundCase& c = GetParam();
  const double got = round_half_away(c.value, c.decimals);
  EXPECT_EQ(got, c.rounded);
  // The comparison above takes -0.0 and 0.0 as equal, so the sign needs a check of its own. It
  // matters for -0.4, which has to round to -0.0.
  EXPECT_EQ(std::signbit(got), std::signbit(c.rounded));
}

// 2.5 gives 3 and not the even 2. 0.49999999999999994 is the largest double below one half: adding
// 0.5 and cutting off the fraction would give 1, because the sum itself rounds up to 1.0, whereas
// splitting off the fraction first gives 0.
INSTANTIATE_TEST_SUITE_P(
    Halves, RoundHalfAway,
    ::testing::Values(RoundCase{0.5, 0, 1.0}, RoundCase{-0.5, 0, -1.0}, RoundCase{1.5, 0, 2.0}, RoundCase{2.5, 0, 3.0},
                      RoundCase{-2.5, 0, -3.0}, RoundCase{0.49999999999999994, 0, 0.0}, RoundCase{0.000015, 5, 0.00002},
                      RoundCase{-0.000015, 5, -0.00002}, RoundCase{0.000014999, 5, 0.00001},
                      RoundCase{0.123456, 5, 0.12346}, RoundCase{-0.123456, 5, -0.12346}, RoundCase{2.000004, 5, 2.0},
                      // Judged after the multiplication: 2.675 is just below the half, 267.5 is not.
                      RoundCase{2.675, 2, 2.68}, RoundCase{-0.4, 0, -0.0}),
    platform::testing::NameByPrinting());

// 4503599627370495.5 is 2^52 - 0.5, the largest double that still has a fraction, and its half
// carries it to 2^52. With 15 decimals 0.1234567890123456 scales to about 123456789012345.6 and
// goes up to ...346.
INSTANTIATE_TEST_SUITE_P(
    Edges, RoundHalfAway,
    ::testing::Values(RoundCase{0.0, 5, 0.0}, RoundCase{-0.0, 5, -0.0}, RoundCase{1e300, 5, 1e300},
                      // Multiplying by 10^5 would overflow; the value already has no fraction.
                      RoundCase{std::numeric_limits<double>::max(), 5, std::numeric_limits<double>::max()},
                      RoundCase{-std::numeric_limits<double>::max(), 15, -std::numeric_limits<double>::max()},
                      RoundCase{kDoubleInf, 5, kDoubleInf}, RoundCase{-kDoubleInf, 5, -kDoubleInf},
                      RoundCase{4503599627370495.5, 0, 4503599627370496.0},
                      RoundCase{0.1234567890123456, 15, 0.123456789012346}),
    platform::testing::NameByPrinting());

// NaN stands apart from the table because it is unequal to itself and would fail the table's
// comparison. The values -1 and 16 are the nearest ones outside the accepted range on either side.
TEST(RoundHalfAwayEdges, NaNStaysNaNAndDecimalsOutsideZeroToFifteenThrow) {
  EXPECT_TRUE(std::isnan(round_half_away(std::numeric_limits<double>::quiet_NaN(), 5)));
  EXPECT_THROW(round_half_away(1.0, -1), std::out_of_range);
  EXPECT_THROW(round_half_away(1.0, 16), std::out_of_range);
}

// --- Integer parse ---------------------------------------------------------------------------

struct ParseCase {
  // A C string ends at its first NUL, so a text with a NUL inside cannot be a table case;
  // ParseInt32Bytes covers it.
  const char* text;
  // Holds nothing where the text has to be refused.
  std::optional<std::int32_t> value;
};
std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << '"' << c.text << '"'; }

class ParseInt32 : public ::testing::TestWithParam<ParseCase> {};

// Comparing whole optionals serves both suites: a refused text equals only an empty optional, so a
// refusal cannot pass for a parsed 0.
TEST_P(ParseInt32, Table) { EXPECT_EQ(parse_int32(GetParam().text), GetParam().value); }

// The long run of zeros before 2147483647 shows that the range is judged on the value and not on
// the number of digits. The minimum is written as -2147483647 - 1 because 2147483648 does not fit
// an int. The names are spelt out by a function since gtest allows only letters, digits and
// underscores in them, and these texts hold blanks and signs.
INSTANTIATE_TEST_SUITE_P(Accepted, ParseInt32,
                         ::testing::Values(ParseCase{"12", 12}, ParseCase{" 12", 12}, ParseCase{"12 ", 12},
                                           ParseCase{"+12", 12}, ParseCase{"-12", -12}, ParseCase{" \t12\n", 12},
                                           ParseCase{"\r\n\v\f -7 \t", -7}, ParseCase{"0", 0}, ParseCase{"-0", 0},
                                           ParseCase{"007", 7},
                                           ParseCase{"0000000000000000000002147483647", 2147483647},
                                           ParseCase{"2147483647", 2147483647},
                                           ParseCase{"-2147483648", -2147483647 - 1}),
                         [](const auto& c) { return platform::testing::spelt_case_name(c.param.text); });

// 2147483648 and -2147483649 lie one past each end of the range, and the twenty nines would not
// fit 64 bits either. One literal is split before "12" because a hex escape takes in every hex
// digit that follows it and would swallow the 12.
INSTANTIATE_TEST_SUITE_P(
    Refused, ParseInt32,
    ::testing::Values(ParseCase{"", std::nullopt}, ParseCase{"   ", std::nullopt}, ParseCase{"+", std::nullopt},
                      ParseCase{"-", std::nullopt}, ParseCase{"1.0", std::nullopt}, ParseCase{"1,000", std::nullopt},
                      ParseCase{"1 2", std::nullopt}, ParseCase{"+-1", std::nullopt}, ParseCase{"--1", std::nullopt},
                      ParseCase{"- 1", std::nullopt}, ParseCase{"12a", std::nullopt}, ParseCase{"0x10", std::nullopt},
                      ParseCase{"1e3", std::nullopt}, ParseCase{"2147483648", std::nullopt},
                      ParseCase{"-2147483649", std::nullopt}, ParseCase{"99999999999999999999", std::nullopt},
                      // Digits of other scripts and non-ASCII spaces are not ours.
                      ParseCase{"\xd9\xa3", std::nullopt},
                      ParseCase{"\xc2\xa0"
                                "12",
                                std::nullopt},
                      ParseCase{"\xef\xbc\x91", std::nullopt}),
    [](const auto& c) { return platform::testing::spelt_case_name(c.param.text); });

// The explicit length 3 keeps the NUL in the view. Without it the view would end before the NUL
// and the text would parse as 12.
TEST(ParseInt32Bytes, EmbeddedNulIsNotWhiteSpace) { EXPECT_EQ(parse_int32(std::string_view("12\0", 3)), std::nullopt); }

// The integer rounding against printf's exact digits: random values over the whole range it takes
// (floats as the balance holds them among them), exact ties at every limit, and carries.
TEST(SignificantDigits, IntegersGiveWhatPrintfGives) {
  // Chosen by hand for ties and carries. At one digit 9.5 is a tie that goes up to 10, so the
  // digits shrink to "1" and the exponent rises from 0 to 1; 999.5 does the same at three digits.
  // Values such as 5e-324 and 1e-300 lie far outside the range in which the integers have to
  // answer.
  std::vector<double> values = {0.5,
                                1.5,
                                2.5,
                                0.125,
                                0.375,
                                1234.5625,
                                9.5,
                                99.5,
                                999.5,
                                0.95,
                                9.999999999999999,
                                99999.99,
                                1e-5,
                                0.00001,
                                1e15,
                                4503599627370497.0,
                                9007199254740993.0,
                                1e22,
                                123456789012345678.0,
                                5e-324,
                                1e-300,
                                1.7976931348623157e308,
                                3.0000005,
                                0.1,
                                0.2,
                                0.3};
  // The fixed seed brings the same values in each run with the same standard library, so a failure
  // can be repeated.
  std::mt19937_64 random(20270103);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  // The decades run past both ends of the window from 1e-7 to 1e30 used below, so values that the
  // integers may decline are tried as well.
  std::uniform_int_distribution<int> decade(-24, 40);
  for (int i = 0; i < 20000; ++i) {
    const double v = unit(random) * std::pow(10.0, decade(random));
    values.push_back(v);
    values.push_back(static_cast<double>(static_cast<float>(v)));
  }
  // Multiples of 0.00001 up to 0.01999, each narrowed to a float first and so carrying the float's
  // error, like a small balance.
  for (int units = 1; units < 2000; ++units) values.push_back(static_cast<float>(units * 0.00001));
  for (const double v : values)
    for (int limit = 1; limit <= 15; ++limit) {
      const auto by_integers = detail::significant_by_integers(v, limit);
      // Inside this window an answer is required; outside it the integers may give nothing, but
      // any answer they do give must still match. Without this check the test would pass even if
      // they never answered.
      if (v >= 1e-7 && v <= 1e30) {
        ASSERT_TRUE(by_integers) << v << " at " << limit;
      }
      if (by_integers) {
        // More than 600,000 pairs of value and limit go through here, so the assertion ends the
        // test at the first mismatch instead of reporting each one.
        ASSERT_EQ(*by_integers, detail::significant_by_printf(v, limit)) << v << " at " << limit;
      }
    }
}

// std::from_chars over the whole text is the reference: the same texts refused, the same bits.
std::optional<float> from_chars_whole(std::string_view text) {
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars is content with a prefix: for "1 " it reads 1 and stops at the blank, and for "1e"
  // it stops at the e. Only an end at the last byte counts as the whole text. On an error it
  // leaves value at 0, which must not be returned as if it had been read.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Every NaN alike: libc++ drops the sign of "-nan", libstdc++ keeps it (parse_float keeps it).
std::uint32_t bits_of(float f) { return std::isnan(f) ? 0x7FC00000U : std::bit_cast<std::uint32_t>(f); }

TEST(ParseFloat, ReadsAsFromCharsReadsTheWholeText) {
  // Many texts sit at a limit. 3.4028235e38 still reads as the largest float and 3.4028236e38 lies
  // past the point where it would round to it. Half the smallest float is about 7.006e-46, so
  // 7e-46 comes to zero and 7.1e-46 does not. 16777217 lies midway between two floats and goes to
  // the even one, 16777216. A zero stays zero whatever its exponent.
  for (const char* text : {"0",
                           "-0",
                           "1.3",
                           "12.34567",
                           "4",
                           "0.00001",
                           "1e5",
                           "1E5",
                           "1e+5",
                           "1e-5",
                           "-2.5e-3",
                           ".5",
                           "5.",
                           "007.50",
                           "3.4028235e38",
                           "3.4028236e38",
                           "1e39",
                           "-1e39",
                           "1e-45",
                           "7e-46",
                           "7.1e-46",
                           "1e-50",
                           "0e999999",
                           "0.000e-99999999999999999999",
                           "1e99999999999999999999",
                           "16777217",
                           "0.1000000000000000055511151231257827",
                           "1.00000005960464477539062",
                           "1.000000059604644775390625",
                           "inf",
                           "-INF",
                           "Infinity",
                           "infin",
                           "nan",
                           "-NaN",
                           "nan(123)",
                           "nan(a_Z9)",
                           "nan(",
                           "nan()",
                           "nan(-)",
                           "",
                           "-",
                           ".",
                           "-.",
                           "+1",
                           " 1",
                           "1 ",
                           "0x1",
                           "0x3F8CCCCD",
                           "1e",
                           "1e+",
                           "1.5e+3x",
                           "1..5",
                           "--1",
                           "1,5",
                           "e5",
                           "-e5"}) {
    const std::optional<float> expected = from_chars_whole(text);
    const std::optional<float> got = parse_float(text);
    // Has to be an assertion: it guarantees that both optionals are filled when the values are
    // read below.
    ASSERT_EQ(got.has_value(), expected.has_value()) << '"' << text << '"';
    if (got) {
      // Bits tell -0 from 0 and let NaN match NaN, neither of which a comparison of floats does.
      EXPECT_EQ(bits_of(*got), bits_of(*expected)) << '"' << text << '"';
    }
  }
  // bits_of makes all NaNs alike, so the sign that parse_float keeps is checked here directly.
  EXPECT_TRUE(std::signbit(*parse_float("-nan")));
  EXPECT_FALSE(std::signbit(*parse_float("NaN(7)")));
}

}  // namespace
}  // namespace platform::text
