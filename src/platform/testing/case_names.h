#pragma once
// Names for the cases of parameterised tests, so that a test listing reads like a table of
// cases ("FloatText.InvariantCulture/0p5_is_0p5") rather than "/3" or the bytes of a struct.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace platform::testing {

// `text` as a test name (letters, digits and '_' only): a sign and a decimal point are spelt
// out, so that -1 and 1 or 0.5 and 05 stay apart, and every other run of characters is one '_'.
inline std::string case_name(std::string_view text) {
  std::string out;
  auto separate = [&] {
    if (!out.empty() && out.back() != '_') out += '_';
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      out += ch;
    } else if (text.substr(i, 2) == "->") {
      separate();
      out += "is_";
      ++i;
    } else if (ch == '-') {
      out += "minus";
    } else if (ch == '+') {
      out += "plus";
    } else if (ch == '.') {
      out += 'p';
    } else {
      separate();
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  if (out.size() > 60) out.resize(60);
  return out.empty() ? "empty" : out;
}

// `text` as a test name in which every character counts, for cases that differ in blanks alone
// (" 12" and "12 "): blanks, tabs, line breaks and other bytes are spelt as words or in hex.
inline std::string spelt_case_name(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  auto word = [&](std::string_view w) {
    if (!out.empty() && out.back() != '_') out += '_';
    out += w;
    out += '_';
  };
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) out += ch;
    else if (ch == '-') out += "minus";
    else if (ch == '+') out += "plus";
    else if (ch == '.') out += 'p';
    else if (ch == ' ') word("blank");
    else if (ch == '\t') word("tab");
    else if (ch == '\n') word("newline");
    else if (ch == '\r') word("return");
    else word(std::string{'x', kHex[c >> 4], kHex[c & 0xF]});
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "empty" : out;
}

// A name generator: the case's `what`, a description in words ("four-byte" is four_byte).
struct NameByWhat {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string out;
    for (const char ch : std::string_view(info.param.what)) {
      if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
      else if (!out.empty() && out.back() != '_') out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "empty" : out;
  }
};

// A name generator: the case as it prints (its operator<<).
struct NameByPrinting {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return case_name(::testing::PrintToString(info.param));
  }
};

}  // namespace platform::testing
