// `expect match` in the web build: the JavaScript engine's RegExp, as RE2 is not built for
// WebAssembly. The pattern is matched against the whole text, in Unicode mode; unlike RE2 this
// engine backtracks, so a pathological pattern may take long on a long text.

#include <cstdlib>
#include <memory>

#include "shell/text_pattern.h"

extern "C" {
// text_pattern.js: a handle (> 0) of the compiled pattern, or 0 with the reason, from malloc, in *error.
int qzt_pattern_compile(const char* pattern, char** error);
int qzt_pattern_matches(int handle, const char* text, std::size_t size);
void qzt_pattern_free(int handle);
}

namespace shell {

namespace {
class JsPattern final : public TextPattern {
 public:
  explicit JsPattern(int handle) : handle_(handle) {}
  ~JsPattern() override { qzt_pattern_free(handle_); }
  JsPattern(const JsPattern&) = delete;  // owns the handle
  JsPattern& operator=(const JsPattern&) = delete;
  bool matches_whole(std::string_view text) const override {
    return qzt_pattern_matches(handle_, text.data(), text.size()) != 0;
  }

 private:
  int handle_;
};
}  // namespace

platform::ErrorOr<std::shared_ptr<const TextPattern>> compile_text_pattern(const std::string& pattern) {
  char* why = nullptr;
  const int handle = qzt_pattern_compile(pattern.c_str(), &why);
  if (handle == 0) {
    platform::Error error =
        platform::Error::of(platform::ErrorKind::Invalid, why != nullptr ? why : "not a regular expression");
    std::free(why);
    return error;
  }
  return std::shared_ptr<const TextPattern>(std::make_shared<const JsPattern>(handle));
}

}  // namespace shell
