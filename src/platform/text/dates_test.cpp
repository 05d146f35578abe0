/*
 * Checks the exact texts that format_date writes, from tables of dates, patterns and expected
 * results. One fixture runs the app's own patterns in named cultures, where the month text is the
 * only part that changes with the culture; the other runs further patterns in the invariant
 * culture. A row reaches its TEST_P body as the test parameter, so a new case is just a new row. A
 * month outside the year has a plain test, because it must throw instead of giving a text.
 */
#include "platform/text/dates.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "platform/testing/case_names.h"

namespace platform::text {
namespace {

constexpr const char* kScreenPattern = "MMM d, yyyy H:mm";  // main screen and shop receipts
constexpr const char* kReceiptPattern = "MMM d, yyyy H:m";  // withdrawal receipt

// Day 3 and minute 7 have one digit, so padded and unpadded fields give different texts: "mm"
// writes 07 where "m" writes 7. kMorning adds a one-digit hour and month for the same reason.
constexpr LocalDateTime kAfternoon{2024, 12, 3, 14, 7, 41};
constexpr LocalDateTime kMorning{2025, 3, 5, 9, 5, 0};

struct DateCase {
  const char* culture;
  LocalDateTime when;
  const char* pattern;
  const char* text;
};
// GoogleTest prints a parameter through this operator when a case fails. The date itself is left
// out; the expected text stands for it.
std::ostream& operator<<(std::ostream& os, const DateCase& c) {
  return os << c.culture << " \"" << c.pattern << "\" -> \"" << c.text << '"';
}

class AppPatterns : public ::testing::TestWithParam<DateCase> {};

TEST_P(AppPatterns, InCulture) {
  const DateCase& c = GetParam();
  const auto culture = Culture::named(c.culture);
  // ASSERT rather than EXPECT: the test must stop here when the culture is not available, because
  // the next line dereferences the optional.
  ASSERT_TRUE(culture.has_value());
  EXPECT_EQ(format_date(c.when, c.pattern, *culture), c.text);
}

// Month texts as ICU writes them inside a date: German and French abbreviate with a dot,
// short names stay whole.
INSTANTIATE_TEST_SUITE_P(
    Cultures, AppPatterns,
    ::testing::Values(DateCase{"en-US", kAfternoon, kScreenPattern, "Dec 3, 2024 14:07"},
                      DateCase{"en-US", kAfternoon, kReceiptPattern, "Dec 3, 2024 14:7"},
                      DateCase{"en-US", kMorning, kScreenPattern, "Mar 5, 2025 9:05"},
                      DateCase{"en-US", kMorning, kReceiptPattern, "Mar 5, 2025 9:5"},
                      DateCase{"de-DE", kAfternoon, kScreenPattern, "Dez. 3, 2024 14:07"},
                      DateCase{"de-DE", kAfternoon, kReceiptPattern, "Dez. 3, 2024 14:7"},
                      DateCase{"de-DE", kMorning, kScreenPattern, "M\u00e4rz 5, 2025 9:05"},
                      DateCase{"de-DE", kMorning, kReceiptPattern, "M\u00e4rz 5, 2025 9:5"},
                      DateCase{"fr-FR", kAfternoon, kScreenPattern, "d\u00e9c. 3, 2024 14:07"},
                      DateCase{"fr-FR", kAfternoon, kReceiptPattern, "d\u00e9c. 3, 2024 14:7"},
                      DateCase{"fr-FR", kMorning, kScreenPattern, "mars 5, 2025 9:05"},
                      DateCase{"fr-FR", kMorning, kReceiptPattern, "mars 5, 2025 9:5"},
                      DateCase{"en-US", LocalDateTime{2026, 1, 31, 0, 0, 0}, kScreenPattern, "Jan 31, 2026 0:00"},
                      DateCase{"en-US", LocalDateTime{2026, 7, 1, 23, 59, 59}, kReceiptPattern, "Jul 1, 2026 23:59"}),
    platform::testing::NameByPrinting());

struct PatternCase {
  LocalDateTime when;
  const char* pattern;
  const char* text;
};
std::ostream& operator<<(std::ostream& os, const PatternCase& c) {
  return os << '"' << c.pattern << "\" -> \"" << c.text << '"';
}

class OtherPatterns : public ::testing::TestWithParam<PatternCase> {};

// A doubled quote is no escape for a quote character. In "H 'o''clock" the second quote closes the
// literal "o" and the third opens a new one that runs to the end, so 9 o'clock comes out as "9
// oclock".
TEST_P(OtherPatterns, InvariantCulture) {
  EXPECT_EQ(format_date(GetParam().when, GetParam().pattern, Culture::invariant_en_us()), GetParam().text);
}

// Padding sets a least width and never cuts: year 5 becomes "0005", while 12345 keeps its five
// digits. An empty pattern gives an empty text.
INSTANTIATE_TEST_SUITE_P(Fields, OtherPatterns,
                         ::testing::Values(PatternCase{kMorning, "dd.MM.yyyy HH:mm:ss", "05.03.2025 09:05:00"},
                                           PatternCase{kAfternoon, "d/M/yyyy H:m:s", "3/12/2024 14:7:41"},
                                           PatternCase{LocalDateTime{5, 1, 1, 0, 0, 0}, "yyyy", "0005"},
                                           PatternCase{LocalDateTime{12345, 1, 1, 0, 0, 0}, "yyyy", "12345"},
                                           PatternCase{kMorning, "", ""}),
                         platform::testing::NameByPrinting());

// Quotes make literals; runs of other lengths and unknown letters are copied as they are.
INSTANTIATE_TEST_SUITE_P(Literals, OtherPatterns,
                         ::testing::Values(PatternCase{kMorning, "'Today is' MMM d", "Today is Mar 5"},
                                           PatternCase{kMorning, "'H:mm' H:mm", "H:mm 9:05"},
                                           PatternCase{kMorning, "H 'o''clock", "9 oclock"},
                                           PatternCase{kMorning, "d 'unclosed MMM", "5 unclosed MMM"},
                                           PatternCase{kMorning, "yy MMMM ddd HHH", "yy MMMM ddd HHH"},
                                           PatternCase{kMorning, "T h a z", "T h a z"},
                                           PatternCase{kMorning,
                                                       "d\xc3\xa9"
                                                       "d",
                                                       "5\xc3\xa9"
                                                       "5"}),
                         platform::testing::NameByPrinting());

// Months 0 and 13 sit just outside both ends of the range. The last check shows that the limit
// belongs to "MMM" alone, and that the minus sign comes before the padded digits: day -1 is "-01".
TEST(FormatDate, AbbreviatedMonthNeedsAMonthOfTheYear) {
  const Culture& culture = Culture::invariant_en_us();
  EXPECT_THROW(format_date(LocalDateTime{2024, 13, 1, 0, 0, 0}, "MMM", culture), std::out_of_range);
  EXPECT_THROW(format_date(LocalDateTime{2024, 0, 1, 0, 0, 0}, "MMM", culture), std::out_of_range);
  // Numeric fields write whatever they are given.
  EXPECT_EQ(format_date(LocalDateTime{2024, 13, -1, 0, 0, 0}, "MM dd", culture), "13 -01");
}

}  // namespace
}  // namespace platform::text
