/*
 * Exercises ErrorOr and TRY through small functions that fail on chosen input. They chain the
 * macro in sequence, nested, on a void result and on a move-only value, and the tests check that
 * the first failure comes back with its kind.
 */
#include "platform/error_or.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace platform {
namespace {

ErrorOr<int> parse_digit(char c) {
  if (c < '0' || c > '9') return Error::of(ErrorKind::Invalid, std::string("not a digit: ") + c);
  return c - '0';
}

// The second character is read only if the first was a digit: "34" gives 3 + 4 = 7, while "3x"
// returns the error of x.
ErrorOr<int> sum_of_two(const char* text) {
  const int a = TRY(parse_digit(text[0]));
  const int b = TRY(parse_digit(text[1]));
  return a + b;
}

ErrorOr<void> check(bool good) {
  if (!good) return Error::of(ErrorKind::Refused, "no");
  return {};
}

ErrorOr<std::string> after_check(bool good) {
  // The void form yields no value, so TRY stands as a statement; its error passes into an ErrorOr
  // of another value type.
  TRY(check(good));
  return std::string("went on");
}

ErrorOr<int> doubled(int n) {
  if (n > 4) return Error::of(ErrorKind::TooLarge, "over 4");
  return 2 * n;
}

// A TRY inside another: the inner failure returns first, and the outer never runs.
ErrorOr<int> doubled_digit(char c) { return TRY(doubled(TRY(parse_digit(c)))) + 1; }

// '3' becomes 3, then 6, then 7. 'x' fails in parse_digit, and '7' parses but is over the 4 that
// doubled allows.
TEST(ErrorOr, ATryInsideAnotherPassesOnWhicheverFailsFirst) {
  EXPECT_EQ(doubled_digit('3').value(), 7);
  EXPECT_TRUE(doubled_digit('x').error().is(ErrorKind::Invalid));
  EXPECT_TRUE(doubled_digit('7').error().is(ErrorKind::TooLarge));
}

TEST(ErrorOr, TryYieldsTheValueOrReturnsTheErrorWithItsKind) {
  ASSERT_TRUE(sum_of_two("34"));
  EXPECT_EQ(sum_of_two("34").value(), 7);

  const auto failed = sum_of_two("3x");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().is(ErrorKind::Invalid));
  EXPECT_EQ(failed.error().message, "not a digit: x");

  EXPECT_EQ(after_check(true).value(), "went on");
  EXPECT_TRUE(after_check(false).error().is(ErrorKind::Refused));
}

TEST(ErrorOr, TryMovesAValueThatCannotBeCopied) {
  // The return type is spelled out because the two returns differ in type and each converts to
  // ErrorOr.
  auto make = [](bool good) -> ErrorOr<std::unique_ptr<int>> {
    if (!good) return Error{"none"};
    return std::make_unique<int>(5);
  };
  auto twice = [&](bool good) -> ErrorOr<int> {
    // This compiles only because TRY moves the pointer out of the result.
    std::unique_ptr<int> p = TRY(make(good));
    return *p * 2;
  };
  EXPECT_EQ(twice(true).value(), 10);
  EXPECT_TRUE(twice(false).error().is(ErrorKind::Failed));
}

}  // namespace
}  // namespace platform
