// The web build's culture data: the same texts as the native build's, taken from the JavaScript
// engine's Intl (CLDR data, as ICU's) instead of ICU itself.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/text/culture_symbols.h"

extern "C" {
// The decimal separator and the twelve month abbreviations of a BCP 47 tag, each ended by a NUL,
// in memory from malloc; null for a tag that Intl refuses or whose language it does not know.
char* qzt_intl_culture(const char* tag);
}

namespace platform::text {

std::optional<CultureSymbols> culture_symbols(const std::string& tag) {
  const std::unique_ptr<char, decltype(&std::free)> texts(qzt_intl_culture(tag.c_str()), &std::free);
  if (!texts) return std::nullopt;
  CultureSymbols symbols;
  const char* p = texts.get();
  symbols.decimal_separator = p;
  for (std::string& month : symbols.months) {
    p += std::strlen(p) + 1;
    month = p;
  }
  return symbols;
}

}  // namespace platform::text
