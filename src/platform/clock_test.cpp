/*
 * Checks parsing, formatting and second arithmetic on fixed dates, without reading the system
 * clock. LocalDateTime has no equality operator, so the round trip and the arithmetic are compared
 * as ISO text.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(IsoLocal, ParsesDateAndTimeWithOrWithoutSeconds) {
  const auto t = parse_iso_local("2026-12-23T14:07:09");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->year, 2026);
  EXPECT_EQ(t->month, 12);
  EXPECT_EQ(t->day, 23);
  EXPECT_EQ(t->hour, 14);
  EXPECT_EQ(t->minute, 7);
  EXPECT_EQ(t->second, 9);
  const auto short_form = parse_iso_local("2028-02-29 00:00");
  ASSERT_TRUE(short_form) << "a leap day, a blank for the T and no seconds";
  // With no seconds in the text, the field keeps its default of 0.
  EXPECT_EQ(short_form->second, 0);
  ASSERT_TRUE(parse_iso_local("0001-01-01T00:00:00"));
  ASSERT_TRUE(parse_iso_local("9999-12-31T23:59:59"));
}

TEST(IsoLocal, RefusesWhatIsNoLocalDateAndTime) {
  // Some cases fail on length, such as a trailing Z or a one-digit second; others have a valid
  // length and fail on a separator, a digit or a range. The sign in +026 fills a position but is
  // no digit.
  for (const char* bad :
       {"", "2026-12-23", "2026-12-23T14", "2026-13-01T00:00", "2026-02-29T00:00", "2026-04-31T00:00",
        "2026-12-23T24:00", "2026-12-23T14:60", "2026-12-23T14:07:60", "2026-12-23T14:07:00Z",
        "2026-12-23T14:07:00+01:00", "26-12-23T14:07", "2026/12/23T14:07", "0000-01-01T00:00", "2026-12-23T1a:07",
        "2026-00-10T00:00", "2026-12-00T00:00", "+026-12-23T14:07", "2026-12-23T14:07:0"})
    EXPECT_FALSE(parse_iso_local(bad)) << bad;
}

TEST(IsoLocal, TheTextReadsBackAsTheSameTime) {
  for (const LocalDateTime& t : {LocalDateTime{2026, 12, 23, 14, 7, 0}, LocalDateTime{1, 1, 1, 0, 0, 0},
                                 LocalDateTime{2028, 2, 29, 23, 59, 59}}) {
    const std::string text = iso_local_text(t);
    const auto back = parse_iso_local(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(iso_local_text(*back), text);
  }
  // One-digit fields must be padded, as the parser reads fixed positions.
  EXPECT_EQ(iso_local_text({2026, 1, 2, 3, 4, 5}), "2026-01-02T03:04:05");
}

TEST(Clock, AddSecondsGoesBothWaysAcrossDaysMonthsAndYears) {
  // The ten-year case adds 3650 days; the leap days of 2028, 2032 and 2036 fall within it, so it
  // ends on 20 December. Minus 86400 is an exact day, where the floor division must not take off a
  // second one.
  const struct {
    LocalDateTime start;
    std::int64_t seconds;
    const char* result;
  } cases[] = {
      {{2026, 12, 31, 23, 59, 30}, 45, "2027-01-01T00:00:15"},
      {{2028, 2, 28, 12, 0, 0}, 86400, "2028-02-29T12:00:00"},
      {{2100, 2, 28, 12, 0, 0}, 86400, "2100-03-01T12:00:00"},  // no leap day in a century year
      {{2027, 1, 1, 0, 0, 10}, -11, "2026-12-31T23:59:59"},
      {{2026, 3, 1, 0, 0, 0}, -86400, "2026-02-28T00:00:00"},
      {{2026, 12, 23, 14, 7, 0}, 0, "2026-12-23T14:07:00"},
      {{2026, 12, 23, 14, 7, 0}, 10LL * 365 * 86400, "2036-12-20T14:07:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(iso_local_text(add_seconds(c.start, c.seconds)), c.result) << c.seconds;
}

}  // namespace
}  // namespace platform
