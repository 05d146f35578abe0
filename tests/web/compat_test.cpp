// The number conversions that the web build supplies itself (cmake/web/include), held to what
// the native library writes and reads; the same file built natively checks the table.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Without a format or precision, to_chars writes the fewest digits that read back to the same
// value. It adds no terminating null, so the string is built from the end pointer it returns.
template <class F>
std::string shortest(F value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  EXPECT_EQ(ec, std::errc{});
  return std::string(text, end);
}

// The inputs are given as bits, so each case pins one exact float, including the negative zero,
// the infinities and the smallest subnormal.
TEST(ShortestText, Float) {
  struct Case {
    std::uint32_t bits;
    const char* text;
  };
  // Fixed or scientific form is chosen by length, and a tie goes to fixed: 100000 takes six
  // characters against five for "1e+05", while "10000" and "1e+04" both take five, so 10000 stays
  // fixed.
  for (const Case& c :
       {Case{0x3DCCCCCD, "0.1"}, Case{0x3F8CCCCD, "1.1"}, Case{0x00000000, "0"}, Case{0x80000000, "-0"},
        Case{0x501502F9, "1e+10"}, Case{0x4CEB79A3, "123456792"}, Case{0x47C35000, "1e+05"}, Case{0x461C4000, "10000"},
        Case{0x49742400, "1e+06"}, Case{0x3727C5AC, "1e-05"}, Case{0x3A83126F, "0.001"}, Case{0x00000001, "1e-45"},
        Case{0x7F7FFFFF, "3.4028235e+38"}, Case{0x7F800000, "inf"}, Case{0xFF800000, "-inf"}, Case{0x7FC00000, "nan"},
        Case{0x4B800001, "16777218"}, Case{0xC0490FDB, "-3.1415927"}, Case{0x3EAAAAAB, "0.33333334"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shortest(std::bit_cast<float>(c.bits)), c.text);
  }
}

TEST(ShortestText, Double) {
  struct Case {
    double value;
    const char* text;
  };
  // The last literal is 2^53 + 1, which no double holds; it rounds to 2^53, so the text ends in 2,
  // not 3.
  for (const Case& c : {Case{0.1, "0.1"}, Case{0.3, "0.3"}, Case{1e23, "1e+23"}, Case{5e-324, "5e-324"},
                        Case{1.7976931348623157e308, "1.7976931348623157e+308"}, Case{123456789012.0, "123456789012"},
                        Case{0.1 + 0.2, "0.30000000000000004"}, Case{-2.5, "-2.5"}, Case{1e-7, "1e-07"},
                        Case{9007199254740993.0, "9007199254740992"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shortest(c.value), c.text);
  }
}

TEST(ScientificText, WithPrecision) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, 6.0e-5f, std::chars_format::scientific, 3);
  EXPECT_EQ(std::string(text, r.ptr), "6.000e-05");
  // Exact ties round to even in printf, as in to_chars: 2.5 -> "2e+00", 3.5 -> "4e+00".
  const auto t = std::to_chars(text, text + sizeof text, 2.5, std::chars_format::scientific, 0);
  EXPECT_EQ(std::string(text, t.ptr), "2e+00");
  // The full text, "1.500000e+00", needs 12 characters and only 4 are offered, so the call must
  // report the shortage and not cut the number short.
  const auto small = std::to_chars(text, text + 4, 1.5, std::chars_format::scientific, 6);
  EXPECT_EQ(small.ec, std::errc::value_too_large);
}

TEST(ReadFloat, AsFromCharsReads) {
  struct Case {
    const char* text;
    std::errc error;
    std::size_t used;
    std::uint32_t bits;  // of the value read, when no error
  };
  // Unlike strtof, from_chars skips no leading space and takes no plus sign. It also knows no hex
  // prefix here, so "0x10" reads as the 0 before the x and uses one character.
  for (const Case& c :
       {Case{"1.5", std::errc{}, 3, 0x3FC00000}, Case{"-0", std::errc{}, 2, 0x80000000},
        Case{"1.1", std::errc{}, 3, 0x3F8CCCCD}, Case{"1.5abc", std::errc{}, 3, 0x3FC00000},
        Case{"0x10", std::errc{}, 1, 0x00000000}, Case{"1e3", std::errc{}, 3, 0x447A0000},
        Case{"inf", std::errc{}, 3, 0x7F800000}, Case{".5", std::errc{}, 2, 0x3F000000},
        Case{"+1", std::errc::invalid_argument, 0, 0}, Case{" 1", std::errc::invalid_argument, 0, 0},
        Case{"", std::errc::invalid_argument, 0, 0}, Case{"-", std::errc::invalid_argument, 0, 0},
        Case{"abc", std::errc::invalid_argument, 0, 0}, Case{"1e39", std::errc::result_out_of_range, 4, 0}}) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    // A start value that no case produces, so a failed read that writes to its output shows up.
    // For "1e39", beyond the largest float, all four characters are used and 42 must still remain.
    float value = 42.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(ec, c.error);
    if (c.error != std::errc::invalid_argument) EXPECT_EQ(static_cast<std::size_t>(end - text.data()), c.used);
    if (c.error == std::errc{}) EXPECT_EQ(std::bit_cast<std::uint32_t>(value), c.bits);
    else EXPECT_EQ(value, 42.0f);  // untouched
  }
}

TEST(ReadFloat, StopsAtTheEndGiven) {
  const char text[] = "12345";
  double value = 0;
  // More digits follow the given end, so a reader that looked for the terminating null would
  // return 12345.
  const auto [end, ec] = std::from_chars(text, text + 2, value);
  EXPECT_EQ(ec, std::errc{});
  EXPECT_EQ(end, text + 2);
  EXPECT_EQ(value, 12.0);
}

// Every float's shortest text reads back to the same bits (a sample across all exponents).
TEST(ShortestText, ReadsBackToTheSameBits) {
  // The step of 0x10001 changes high and low mantissa bits together and gives about 128 samples
  // for each exponent. The loop runs from the smallest subnormal up to, but not including,
  // infinity.
  for (std::uint64_t bits = 1; bits < 0x7F800000u; bits += 0x10001) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    const std::string text = shortest(f);
    // The error code of the read is not looked at: a failed read leaves 0 here, which matches no
    // sample because the bits start at 1.
    float back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), bits) << text;
  }
}

}  // namespace
