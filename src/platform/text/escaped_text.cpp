#include "platform/text/escaped_text.h"

namespace platform::text {

std::string escape_text(std::string_view text, EscapeQuotes quotes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Bytes that need nothing are copied a run at a time: a log line of megabytes (a long
  // document's) took a frame 20 ms in the page a byte at a time.
  std::size_t plain = 0;  // where the bytes not yet copied begin
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    const bool quote = ch == '"' && quotes == EscapeQuotes::Yes;
    if (!quote && ch != '\\' && c >= 0x20 && c != 0x7F) continue;
    out.append(text.substr(plain, i - plain));
    plain = i + 1;
    if (quote) out += "\\\"";
    else if (ch == '\\') out += "\\\\";
    else if (ch == '\n') out += "\\n";
    else if (ch == '\r') out += "\\r";
    else if (ch == '\t') out += "\\t";
    else {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  out.append(text.substr(plain));
  return out;
}

}  // namespace platform::text
