#pragma once
// The one escaping of texts in the runner's output, so that every text stays on its line: log
// lines and `dump` write `\\`, `\n`, `\r`, `\t` and `\u00XX` for the other control characters.

#include <string>
#include <string_view>

namespace shell {

enum class EscapeQuotes { No, Yes };

// `text` with backslashes and control characters escaped; `"` too when it will stand in quotes.
std::string escape_text(std::string_view text, EscapeQuotes quotes = EscapeQuotes::No);

}  // namespace shell
