#pragma once
// The partner's log on standard error: one line per event, each beginning "qzt-partners: ".
// Whatever a peer chose (a path, a header) is escaped so that it stays on its line and sends
// nothing to the terminal: `\\`, `\n`, `\r`, `\t`, and `\u00XX` for every other control byte
// and for each byte that is not part of UTF-8.

#include <string>
#include <string_view>

namespace partners {

std::string escape_log_text(std::string_view text);

// Writes "qzt-partners: " and `text`, escaped, as one line in one write.
void log_line(std::string_view text);

}  // namespace partners
