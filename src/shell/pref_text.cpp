/*
 * Puts stored and scripted values into one wording and compares them by kind and content. Both
 * describe overloads share float_words and quote_text, so equal values print alike. A null
 * PrefValue pointer stands for an absent value and matches only Kind::Missing.
 */
#include "shell/pref_text.h"

#include <bit>
#include <charconv>
#include <cstdio>

namespace shell {

namespace {

// to_chars gives the shortest decimal that reads back as the same float; the bits beside it also
// tell NaNs apart.
std::string float_words(float f) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, f);
  char bits[16];
  std::snprintf(bits, sizeof bits, "0x%08X", static_cast<unsigned>(std::bit_cast<std::uint32_t>(f)));
  return "float " + std::string(text, ec == std::errc() ? end : text) + " (" + bits + ")";
}

}  // namespace

std::string describe(const platform::PrefValue* value) {
  if (value == nullptr) return "missing";
  if (const auto* i = std::get_if<std::int32_t>(value)) return "int " + std::to_string(*i);
  if (const auto* f = std::get_if<float>(value)) return float_words(*f);
  // Neither int nor float is held here, so std::get finds the string.
  return "string " + quote_text(std::get<std::string>(*value));
}

std::string describe(const ScriptValue& value) {
  switch (value.kind) {
    case ScriptValue::Kind::Int: return "int " + std::to_string(value.int_value);
    case ScriptValue::Kind::Float: return float_words(value.float_value);
    case ScriptValue::Kind::String: return "string " + quote_text(value.string_value);
    case ScriptValue::Kind::Missing: break;
  }
  return "missing";
}

bool same_value(const platform::PrefValue* value, const ScriptValue& expected) {
  switch (expected.kind) {
    case ScriptValue::Kind::Missing: return value == nullptr;
    case ScriptValue::Kind::Int: {
      const auto* i = value == nullptr ? nullptr : std::get_if<std::int32_t>(value);
      return i != nullptr && *i == expected.int_value;
    }
    case ScriptValue::Kind::Float: {
      const auto* f = value == nullptr ? nullptr : std::get_if<float>(value);
      // Comparing bits keeps 0.0 and -0.0 apart and lets a NaN match itself, which == would not.
      return f != nullptr && std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(expected.float_value);
    }
    case ScriptValue::Kind::String: {
      const auto* s = value == nullptr ? nullptr : std::get_if<std::string>(value);
      return s != nullptr && *s == expected.string_value;
    }
  }
  return false;
}

}  // namespace shell
