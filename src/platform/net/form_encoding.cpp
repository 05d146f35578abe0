/*
 * Converts name and value fields to and from a form body, byte by byte and with no failure result.
 * Both encoders go through append_encoded, so a separator inside a name or value is escaped and a
 * bare & or = in the output is structure. The decoder therefore splits on these first and
 * unescapes each part afterwards.
 */
#include "platform/net/form_encoding.h"

#include <cstdint>

namespace platform::net {
namespace {

bool kept_as_is(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void append_encoded(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : bytes) {
    // The unsigned value keeps both table indexes within 0 to 15: 0xE9 gives 14 and 9, hence %E9.
    const auto c = static_cast<unsigned char>(ch);
    if (kept_as_is(c)) {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
}

}  // namespace

std::string form_encode_component(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_encoded(out, bytes);
  return out;
}

std::string form_encode(const std::vector<FormField>& fields) {
  std::string out;
  for (const FormField& field : fields) {
    // Even an empty field writes its =, so out is empty only before the first one.
    if (!out.empty()) out.push_back('&');
    append_encoded(out, field.name);
    out.push_back('=');
    append_encoded(out, field.value);
  }
  return out;
}

std::string form_decode_component(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      // In %41 at i = 0, 2 < 3 holds and 4 * 16 + 1 gives A; a lone %4 fails the bound and stays
      // text.
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::vector<FormField> form_decode(std::string_view body) {
  std::vector<FormField> fields;
  while (!body.empty()) {
    const std::size_t amp = body.find('&');
    const std::string_view piece = body.substr(0, amp);
    // Without an &, npos as a count took the whole rest; npos + 1 would wrap to 0 and the loop
    // would not end.
    body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      fields.push_back({form_decode_component(piece), {}});
    } else {
      fields.push_back({form_decode_component(piece.substr(0, eq)), form_decode_component(piece.substr(eq + 1))});
    }
  }
  return fields;
}

}  // namespace platform::net
