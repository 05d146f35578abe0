/*
 * Rewrites a text byte by byte in one pass, so that no raw control character is left in it.
 */
#include "platform/text/escaped_text.h"

namespace platform::text {

std::string escape_text(std::string_view text, EscapeQuotes quotes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, UTF-8 bytes would be negative and pass the `< 0x20` test below.
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '"' && quotes == EscapeQuotes::Yes) out += "\\\"";
    else if (ch == '\\') out += "\\\\";
    else if (ch == '\n') out += "\\n";
    else if (ch == '\r') out += "\\r";
    else if (ch == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      // High half first: 0x1B gives `1`, then `B`.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace platform::text
