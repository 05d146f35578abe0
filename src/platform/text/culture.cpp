#include "platform/text/culture.h"

#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdlib>

namespace platform::text {

namespace {
std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" name no culture.
std::string locale_id(std::string_view name) {
  std::string id(name.substr(0, name.find_first_of(".@")));
  for (char& c : id)
    if (c == '-') c = '_';
  return id;
}
}  // namespace

std::optional<Culture> Culture::named(std::string_view name) {
  const std::string id = locale_id(name);
  if (id.empty() || id == "C" || id == "POSIX") return std::nullopt;
  icu::Locale locale(id.c_str());
  if (locale.isBogus()) return std::nullopt;
  // ICU falls back silently for names it does not know; accept only a known language.
  bool known = false;
  int32_t count = 0;
  const icu::Locale* available = icu::Locale::getAvailableLocales(count);
  for (int32_t i = 0; i < count && !known; ++i)
    known = std::string_view(available[i].getLanguage()) == locale.getLanguage();
  if (!known) return std::nullopt;

  // Our number texts always use the digits 0-9, so take the separator that goes with them and
  // not that of a native digit system ("٫" with Arabic-Indic digits).
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale latin_digits(locale);
  latin_digits.setKeywordValue("numbers", "latn", status);
  if (U_FAILURE(status)) return std::nullopt;
  icu::DecimalFormatSymbols numbers(latin_digits, status);
  if (U_FAILURE(status)) return std::nullopt;
  status = U_ZERO_ERROR;
  icu::DateFormatSymbols dates(locale, status);
  if (U_FAILURE(status)) return std::nullopt;

  Culture culture;
  culture.name_ = std::string(name);
  culture.decimal_separator_ = utf8(numbers.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
  int32_t month_count = 0;
  const icu::UnicodeString* months =
      dates.getMonths(month_count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
  for (int32_t i = 0; i < 12 && i < month_count; ++i) culture.months_[static_cast<std::size_t>(i)] = utf8(months[i]);
  return culture;
}

Culture Culture::from_environment() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    if (auto culture = named(value)) return *culture;
    break;  // the first variable that is set decides, as in POSIX
  }
  return invariant_en_us();
}

Culture Culture::invariant_en_us() {
  static const Culture en_us = [] {
    if (auto c = named("en-US")) return *c;
    Culture fallback;
    fallback.name_ = "en-US";
    fallback.months_ = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return fallback;
  }();
  return en_us;
}

}  // namespace platform::text
