// The culture of the web build: the same texts as the native build's, taken from the
// JavaScript engine's Intl (CLDR data, as ICU's) instead of ICU itself.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/text/culture.h"

extern "C" {
// The decimal separator and the twelve month abbreviations of a BCP 47 tag, each ended by a NUL,
// in memory from malloc; null for a tag that Intl refuses or whose language it does not know.
char* qzt_intl_culture(const char* tag);
}

namespace platform::text {

namespace {
// "de_DE.UTF-8@euro" -> "de-DE"; "C" and "POSIX" name no culture.
std::string bcp47_tag(std::string_view name) {
  std::string id(name.substr(0, name.find_first_of(".@")));
  for (char& c : id)
    if (c == '_') c = '-';
  return id;
}
}  // namespace

std::optional<Culture> Culture::named(std::string_view name) {
  const std::string tag = bcp47_tag(name);
  if (tag.empty() || tag == "C" || tag == "POSIX") return std::nullopt;
  const std::unique_ptr<char, decltype(&std::free)> texts(qzt_intl_culture(tag.c_str()), &std::free);
  if (!texts) return std::nullopt;
  Culture culture;
  culture.name_ = std::string(name);
  const char* p = texts.get();
  culture.decimal_separator_ = p;
  for (std::string& month : culture.months_) {
    p += std::strlen(p) + 1;
    month = p;
  }
  return culture;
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
