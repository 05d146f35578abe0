#pragma once
// The one escaping of texts that go out a line at a time, so that every text stays on its line
// and none can pass for another: every log sink, the runner's output and `dump` write `\\`,
// `\n`, `\r`, `\t` and `\u00XX` for the other control characters (ESC among them).

#include <string>
#include <string_view>

namespace platform::text {

enum class EscapeQuotes { No, Yes };

// `text` with backslashes and control characters escaped; `"` too when it will stand in quotes.
std::string escape_text(std::string_view text, EscapeQuotes quotes = EscapeQuotes::No);

}  // namespace platform::text
