/*
 * Checks parse_local_date_time from both sides: accepted texts are compared field by field, and a
 * list of near misses must give no value.
 */
#include "shell/local_time_text.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(LocalTimeText, ParsesIsoDateAndTimeWithOrWithoutSeconds) {
  const auto t = parse_local_date_time("2026-12-23T14:07:09");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->year, 2026);
  EXPECT_EQ(t->month, 12);
  EXPECT_EQ(t->day, 23);
  EXPECT_EQ(t->hour, 14);
  EXPECT_EQ(t->minute, 7);
  EXPECT_EQ(t->second, 9);
  const auto short_form = parse_local_date_time("2028-02-29 00:00");
  ASSERT_TRUE(short_form) << "a leap day, a blank for the T and no seconds";
  EXPECT_EQ(short_form->second, 0);
}

// 2026 is no leap year, so its 29 February fails on the calendar, while the text ending in Z
// already fails on its length of 20.
TEST(LocalTimeText, RefusesWhatIsNoLocalDateAndTime) {
  for (const char* bad :
       {"", "2026-12-23", "2026-12-23T14", "2026-13-01T00:00", "2026-02-29T00:00", "2026-04-31T00:00",
        "2026-12-23T24:00", "2026-12-23T14:60", "2026-12-23T14:07:60", "2026-12-23T14:07:00Z",
        "2026-12-23T14:07:00+01:00", "26-12-23T14:07", "2026/12/23T14:07", "0000-01-01T00:00", "2026-12-23T1a:07"})
    EXPECT_FALSE(parse_local_date_time(bad)) << bad;
}

}  // namespace
}  // namespace shell
