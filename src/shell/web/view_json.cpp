#include "shell/web/view_json.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace shell::web {

void JsonObject::add(std::string_view key, std::string_view text) { append_json_string(add_raw(key), text); }

void JsonObject::add(std::string_view key, double number) { append_json_number(add_raw(key), number); }

void JsonObject::add(std::string_view key, std::uint32_t number) { add_raw(key) += std::to_string(number); }

void JsonObject::add(std::string_view key, bool value) { add_raw(key) += value ? "true" : "false"; }

std::string& JsonObject::add_raw(std::string_view key) {
  if (!first_) out_ += ',';
  first_ = false;
  out_ += '"';
  out_ += key;  // keys are the view's own names, plain ASCII
  out_ += "\":";
  return out_;
}

void append_json_string(std::string& out, std::string_view text) {
  // Texts are nearly always plain ASCII: written here byte by byte. Anything beyond ASCII goes
  // through the JSON library's UTF-8 check, which replaces what is not UTF-8.
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) {
      out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
    }
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_json_number(std::string& out, double number) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  // Boxes and sizes are mostly whole pixels: those without the general formatting.
  if (number == std::trunc(number) && std::fabs(number) < 1e15) {
    char whole[24];
    std::snprintf(whole, sizeof whole, "%lld", static_cast<long long>(number));
    out += whole;
    return;
  }
  // 17 significant digits read back as the same double.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", number);
  out += text;
}

}  // namespace shell::web
