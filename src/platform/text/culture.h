#pragma once
// A culture: the decimal separator and the month abbreviations that number and date texts use.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

class Culture {
 public:
  // The culture of a BCP 47 or POSIX name ("en-US", "de_DE.UTF-8"); nothing for a name that
  // the build's culture data (ICU natively, Intl in a browser) does not know.
  static std::optional<Culture> named(std::string_view name);
  // The culture named by LC_ALL, LC_NUMERIC or LANG, in that order, falling back to en-US.
  static Culture from_environment();
  static Culture invariant_en_us();

  const std::string& name() const { return name_; }
  // As the culture writes it between the digits 0-9, which every number text here uses.
  const std::string& decimal_separator() const { return decimal_separator_; }
  // Abbreviated month name, month 1..12, as the culture writes it in a "MMM" date pattern.
  const std::string& month_abbreviation(int month) const { return months_.at(static_cast<std::size_t>(month - 1)); }

 private:
  std::string name_;
  std::string decimal_separator_ = ".";
  std::array<std::string, 12> months_;
};

}  // namespace platform::text
