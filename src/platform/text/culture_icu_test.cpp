// Every culture the tests use, as Culture::named gives it (en-US from constants, the others
// through ICU loaded on demand), held against ICU's own C++ interface linked into this test.
#include <gtest/gtest.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>

#include "platform/text/culture.h"

namespace platform::text {
namespace {

std::string utf8(const ::icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

TEST(CultureAgainstIcu, SeparatorAndMonthsAreIcusForEveryCultureInUse) {
  struct Case {
    const char* name;
    const char* icu_id;
  };
  for (const Case& c :
       {Case{"en-US", "en_US"}, Case{"en_US.UTF-8", "en_US"}, Case{"de-DE", "de_DE"}, Case{"de_DE.UTF-8@euro", "de_DE"},
        Case{"de", "de"}, Case{"fr-FR", "fr_FR"}, Case{"fr_CA.utf8", "fr_CA"}, Case{"ar-EG", "ar_EG"}}) {
    SCOPED_TRACE(c.name);
    const auto culture = Culture::named(c.name);
    ASSERT_TRUE(culture.has_value());
    UErrorCode status = U_ZERO_ERROR;
    ::icu::Locale latin(c.icu_id);
    latin.setKeywordValue("numbers", "latn", status);
    ::icu::DecimalFormatSymbols numbers(latin, status);
    ::icu::DateFormatSymbols dates(::icu::Locale(c.icu_id), status);
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(culture->decimal_separator(),
              utf8(numbers.getSymbol(::icu::DecimalFormatSymbols::kDecimalSeparatorSymbol)));
    int32_t count = 0;
    const ::icu::UnicodeString* months =
        dates.getMonths(count, ::icu::DateFormatSymbols::FORMAT, ::icu::DateFormatSymbols::ABBREVIATED);
    ASSERT_GE(count, 12);
    for (int month = 1; month <= 12; ++month) EXPECT_EQ(culture->month_abbreviation(month), utf8(months[month - 1]));
  }
  // The invariant culture is en-US's constants, whatever the environment says.
  const Culture invariant = Culture::invariant_en_us();
  EXPECT_EQ(invariant.decimal_separator(), Culture::named("en-US")->decimal_separator());
  for (int month = 1; month <= 12; ++month)
    EXPECT_EQ(invariant.month_abbreviation(month), Culture::named("en-US")->month_abbreviation(month));
}

}  // namespace
}  // namespace platform::text
