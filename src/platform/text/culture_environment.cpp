// The culture the environment names; shared by the ICU and the browser's culture data.

#include <cstdlib>

#include "platform/text/culture.h"

namespace platform::text {

Culture Culture::from_environment() {
  // In a browser, emscripten sets LANG from navigator.language.
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    if (auto culture = named(value)) return *culture;
    break;  // the first variable that is set decides, as in POSIX
  }
  return invariant_en_us();
}

}  // namespace platform::text
