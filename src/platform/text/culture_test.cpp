/*
 * Checks which culture a name or the process environment selects, and the separator and month
 * texts that come with it. The CultureNamed tests call Culture::named and the en-US constants
 * directly. The LocaleEnvironment tests change real environment variables, so their fixture saves,
 * clears and restores them around each test.
 */
#include "platform/text/culture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace platform::text {
namespace {

TEST(CultureNamed, AcceptsBcp47AndPosixNames) {
  struct Case {
    const char* name;
    const char* separator;
    const char* december;
  };
  for (const Case& c : {Case{"en-US", ".", "Dec"}, Case{"en_US.UTF-8", ".", "Dec"}, Case{"de-DE", ",", "Dez."},
                        Case{"de_DE.UTF-8@euro", ",", "Dez."}, Case{"de", ",", "Dez."}, Case{"fr-FR", ",", "d\u00e9c."},
                        Case{"fr_CA.utf8", ",", "d\u00e9c."}}) {
    SCOPED_TRACE(c.name);
    const auto culture = Culture::named(c.name);
    ASSERT_TRUE(culture.has_value());
    // The name comes back as it was given, although the lookup uses a shortened form:
    // "de_DE.UTF-8@euro" is looked up as "de_DE".
    EXPECT_EQ(culture->name(), c.name);
    EXPECT_EQ(culture->decimal_separator(), c.separator);
    EXPECT_EQ(culture->month_abbreviation(12), c.december);
  }
}

TEST(CultureNamed, RefusesNamesOfNoCulture) {
  // Cutting at the first '.' or '@' leaves "C" of "C.UTF-8" and nothing of ".UTF-8" or "@euro", so
  // these are refused before any ICU lookup.
  for (const char* name : {"", "C", "POSIX", "C.UTF-8", "xx-YY", "zz", "qq_QQ.UTF-8", "!!!", ".UTF-8", "@euro"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Culture::named(name).has_value());
  }
}

// Number texts always use the digits 0-9, so a culture with native digits gives the separator
// that it uses with those.
TEST(CultureNamed, SeparatorGoesWithLatinDigits) {
  const auto arabic = Culture::named("ar-EG");
  ASSERT_TRUE(arabic.has_value());
  EXPECT_EQ(arabic->decimal_separator(), ".");
  // Latin digits affect the separator alone; the month stays in Arabic script.
  EXPECT_EQ(arabic->month_abbreviation(1), "\u064a\u0646\u0627\u064a\u0631");
}

TEST(CultureNamed, MonthsRunJanuaryToDecember) {
  const Culture en = Culture::invariant_en_us();
  const char* expected[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int month = 1; month <= 12; ++month) EXPECT_EQ(en.month_abbreviation(month), expected[month - 1]);
  // Month 0 gives index -1, which wraps to a huge unsigned value, and 13 gives index 12 of a
  // 12-entry array; at() throws for both.
  EXPECT_THROW((void)en.month_abbreviation(0), std::out_of_range);
  EXPECT_THROW((void)en.month_abbreviation(13), std::out_of_range);
}

// Sets the three locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment : public ::testing::Test {
 protected:
  // In the order from_environment() reads them; set() pairs its arguments with these by index.
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};

  void SetUp() override {
    for (const char* v : kVariables)
      if (const char* old = std::getenv(v)) saved_[v] = old;
    // Keeps the locale of the machine running the tests from deciding a result.
    clear();
  }
  void TearDown() override {
    for (const char* v : kVariables) {
      if (auto it = saved_.find(v); it != saved_.end()) ::setenv(v, it->second.c_str(), 1);
      else ::unsetenv(v);
    }
  }
  static void clear() {
    for (const char* v : kVariables) ::unsetenv(v);
  }
  // Null leaves a variable as it is, while "" sets it to an empty value; the cases below need
  // both.
  static void set(const char* lc_all, const char* lc_numeric, const char* lang) {
    const char* values[] = {lc_all, lc_numeric, lang};
    for (int i = 0; i < 3; ++i)
      if (values[i] != nullptr) ::setenv(kVariables[i], values[i], 1);
  }

 private:
  std::map<std::string, std::string> saved_;
};

TEST_F(LocaleEnvironment, FirstSetVariableDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_numeric;
    const char* lang;
    const char* culture;
  };
  for (const Case& c : {Case{"de_DE.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"},
                        Case{nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"},
                        Case{nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
                        // An empty variable counts as not set.
                        Case{"", "", "fr_FR.UTF-8", "fr_FR.UTF-8"},
                        // A set variable that names no culture still decides: the fallback.
                        Case{"C", "fr_FR.UTF-8", "de_DE.UTF-8", "en-US"},
                        Case{nullptr, "xx_YY", "de_DE.UTF-8", "en-US"}, Case{nullptr, nullptr, nullptr, "en-US"}}) {
    SCOPED_TRACE(c.culture);
    // SetUp runs once per test, not per case: without this, LC_ALL from the first case would still
    // decide the second.
    clear();
    set(c.lc_all, c.lc_numeric, c.lang);
    const Culture culture = Culture::from_environment();
    // The name shows which path was taken: a culture found through a variable keeps that
    // variable's text, the fallback is called "en-US".
    EXPECT_EQ(culture.name(), c.culture);
  }
}

// Relies on SetUp having left all three variables unset.
TEST_F(LocaleEnvironment, FallbackIsEnUs) {
  const Culture culture = Culture::from_environment();
  EXPECT_EQ(culture.decimal_separator(), ".");
  EXPECT_EQ(culture.month_abbreviation(3), "Mar");
}

}  // namespace
}  // namespace platform::text
