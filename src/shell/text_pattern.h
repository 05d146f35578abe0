#pragma once
// The regular expressions of `expect match`, behind one small interface so that each build uses
// the engine it has: RE2 natively (text_pattern_re2.cpp), the JavaScript engine's in the web
// build (web/text_pattern_js.cpp).

#include <memory>
#include <string>
#include <string_view>

#include "platform/error_or.h"

namespace shell {

class TextPattern {
 public:
  virtual ~TextPattern() = default;
  // True when the whole text matches.
  virtual bool matches_whole(std::string_view text) const = 0;
};

// The compiled pattern (ECMAScript-like syntax, UTF-8, `.` not matching a line break); fails of
// kind Invalid, in the engine's words, when it cannot be compiled.
platform::ErrorOr<std::shared_ptr<const TextPattern>> compile_text_pattern(const std::string& pattern);

}  // namespace shell
