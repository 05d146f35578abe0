#include "platform/text/culture.h"

#include <cstdlib>

#include "platform/text/culture_symbols.h"

namespace platform::text {

namespace {
// "de_DE.UTF-8@euro" -> "de-DE"; "C" and "POSIX" name no culture.
std::string bcp47_tag(std::string_view name) {
  std::string tag(name.substr(0, name.find_first_of(".@")));
  for (char& c : tag)
    if (c == '_') c = '-';
  return tag;
}

// en-US as the culture data gives it (a test holds the two side by side), so that the default
// culture needs none at all.
constexpr std::string_view kEnUsSeparator = ".";
constexpr std::array<std::string_view, 12> kEnUsMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

std::optional<Culture> Culture::named(std::string_view name) {
  const std::string tag = bcp47_tag(name);
  if (tag.empty() || tag == "C" || tag == "POSIX") return std::nullopt;
  Culture culture;
  if (tag == "en-US") {
    culture = invariant_en_us();
  } else {
    const auto symbols = culture_symbols(tag);
    if (!symbols) return std::nullopt;
    culture.decimal_separator_ = symbols->decimal_separator;
    culture.months_ = symbols->months;
  }
  culture.name_ = std::string(name);
  return culture;
}

Culture Culture::invariant_en_us() {
  static const Culture en_us = [] {
    Culture c;
    c.name_ = "en-US";
    c.decimal_separator_ = kEnUsSeparator;
    for (std::size_t i = 0; i < kEnUsMonths.size(); ++i) c.months_[i] = kEnUsMonths[i];
    return c;
  }();
  return en_us;
}

}  // namespace platform::text
