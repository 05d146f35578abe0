#include "platform/text/culture_symbols.h"

#include <dlfcn.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <mutex>

namespace platform::text {

namespace {

// ICU's headers rename every function after the library's version (uloc_getAvailable becomes
// uloc_getAvailable_72); the same macros give the names to look up.
#define QZT_ICU_NAME_OF(fn) QZT_ICU_QUOTE(fn)
// The # operator does not expand its argument, so the outer macro is needed to expand the name
// first. With this one alone the lookup would ask for "uloc_getAvailable" without the version
// suffix.
#define QZT_ICU_QUOTE(fn) #fn

// decltype takes the signatures from ICU's headers without calling or referencing the functions.
// The pointers may be used only when loaded is true.
struct Library {
  bool loaded = false;
  decltype(&uloc_countAvailable) count_available = nullptr;
  decltype(&uloc_getAvailable) get_available = nullptr;
  decltype(&uloc_getLanguage) get_language = nullptr;
  decltype(&uloc_setKeywordValue) set_keyword_value = nullptr;
  decltype(&unum_open) number_open = nullptr;
  decltype(&unum_getSymbol) number_symbol = nullptr;
  decltype(&unum_close) number_close = nullptr;
  decltype(&udat_open) date_open = nullptr;
  decltype(&udat_getSymbols) date_symbols = nullptr;
  decltype(&udat_close) date_close = nullptr;
  decltype(&u_strToUTF8) to_utf8 = nullptr;
};

template <class Fn>
bool bind(void* handle, Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(dlsym(handle, name));
  return fn != nullptr;
}

// call_once lets threads that arrive together wait for a single load. A failed load is not tried
// again: loaded then stays false for the rest of the process.
const Library& library() {
  static Library lib;
  static std::once_flag once;
  std::call_once(once, [] {
    // The i18n library brings the common one and the data with it; dlsym on its handle finds
    // the symbols of all three. It stays loaded for the life of the process.
    void* h = dlopen("libicui18n.so." QZT_ICU_NAME_OF(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) return;
    // The chain stops at the first missing symbol and leaves the later pointers null, so loaded is
    // true only when all of them were found.
    lib.loaded =
        bind(h, lib.count_available, QZT_ICU_NAME_OF(uloc_countAvailable)) &&
        bind(h, lib.get_available, QZT_ICU_NAME_OF(uloc_getAvailable)) &&
        bind(h, lib.get_language, QZT_ICU_NAME_OF(uloc_getLanguage)) &&
        bind(h, lib.set_keyword_value, QZT_ICU_NAME_OF(uloc_setKeywordValue)) &&
        bind(h, lib.number_open, QZT_ICU_NAME_OF(unum_open)) &&
        bind(h, lib.number_symbol, QZT_ICU_NAME_OF(unum_getSymbol)) &&
        bind(h, lib.number_close, QZT_ICU_NAME_OF(unum_close)) && bind(h, lib.date_open, QZT_ICU_NAME_OF(udat_open)) &&
        bind(h, lib.date_symbols, QZT_ICU_NAME_OF(udat_getSymbols)) &&
        bind(h, lib.date_close, QZT_ICU_NAME_OF(udat_close)) && bind(h, lib.to_utf8, QZT_ICU_NAME_OF(u_strToUTF8));
  });
  return lib;
}

std::string language_of(const Library& lib, const char* id) {
  char language[ULOC_LANG_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = lib.get_language(id, language, sizeof language, &status);
  // A name that exactly fills the buffer gives only a warning, not a failure, but is refused too.
  // Empty means "no language" to the caller.
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return {};
  return std::string(language, static_cast<std::size_t>(n));
}

// The length is passed explicitly, so neither the input nor the output needs a terminator; a text
// of exactly 64 bytes still fits.
std::optional<std::string> utf8(const Library& lib, const UChar* text, int32_t length) {
  char out[64];
  int32_t n = 0;
  UErrorCode status = U_ZERO_ERROR;
  lib.to_utf8(out, sizeof out, &n, text, length, &status);
  if (U_FAILURE(status) || n > static_cast<int32_t>(sizeof out)) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(n));
}

}  // namespace

std::optional<CultureSymbols> culture_symbols(const std::string& tag) {
  std::string locale_id = tag;  // ICU's id: "de_DE"
  for (char& c : locale_id)
    if (c == '-') c = '_';
  const Library& lib = library();
  if (!lib.loaded) return std::nullopt;

  // ICU falls back silently for names it does not know; accept only a known language.
  const std::string language = language_of(lib, locale_id.c_str());
  if (language.empty()) return std::nullopt;
  bool known = false;
  const int32_t count = lib.count_available();
  for (int32_t i = 0; i < count && !known; ++i) known = language_of(lib, lib.get_available(i)) == language;
  if (!known) return std::nullopt;

  // Our number texts always use the digits 0-9, so take the separator that goes with them and
  // not that of a native digit system ("٫" with Arabic-Indic digits).
  char latin_digits[ULOC_FULLNAME_CAPACITY + ULOC_KEYWORD_AND_VALUES_CAPACITY] = {};
  if (locale_id.size() >= ULOC_FULLNAME_CAPACITY) return std::nullopt;
  locale_id.copy(latin_digits, locale_id.size());
  UErrorCode status = U_ZERO_ERROR;
  lib.set_keyword_value("numbers", "latn", latin_digits, sizeof latin_digits, &status);
  if (U_FAILURE(status)) return std::nullopt;

  CultureSymbols out;
  UNumberFormat* numbers = lib.number_open(UNUM_DECIMAL, nullptr, 0, latin_digits, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  UChar symbol[16];
  const int32_t symbol_length = lib.number_symbol(numbers, UNUM_DECIMAL_SEPARATOR_SYMBOL, symbol, 16, &status);
  lib.number_close(numbers);
  if (U_FAILURE(status) || symbol_length > 16) return std::nullopt;
  auto separator = utf8(lib, symbol, symbol_length);
  if (!separator) return std::nullopt;
  out.decimal_separator = *separator;

  status = U_ZERO_ERROR;
  UDateFormat* dates = lib.date_open(UDAT_MEDIUM, UDAT_MEDIUM, locale_id.c_str(), nullptr, 0, nullptr, 0, &status);
  if (U_FAILURE(status)) return std::nullopt;
  for (int32_t month = 0; month < 12; ++month) {
    UChar name[64];
    status = U_ZERO_ERROR;
    const int32_t length = lib.date_symbols(dates, UDAT_SHORT_MONTHS, month, name, 64, &status);
    auto text = U_FAILURE(status) || length > 64 ? std::nullopt : utf8(lib, name, length);
    if (!text) {
      lib.date_close(dates);
      return std::nullopt;
    }
    out.months[static_cast<std::size_t>(month)] = *text;
  }
  lib.date_close(dates);
  return out;
}

}  // namespace platform::text
