#include <re2/re2.h>

#include "shell/text_pattern.h"

namespace shell {

namespace {
// RE2 runs in time linear in the text and needs no stack that grows with the pattern.
class Re2Pattern final : public TextPattern {
 public:
  Re2Pattern(const std::string& pattern, const re2::RE2::Options& options) : re_(pattern, options) {}
  bool ok() const { return re_.ok(); }
  const std::string& error() const { return re_.error(); }
  bool matches_whole(std::string_view text) const override { return re2::RE2::FullMatch(text, re_); }

 private:
  re2::RE2 re_;
};
}  // namespace

platform::ErrorOr<std::shared_ptr<const TextPattern>> compile_text_pattern(const std::string& pattern) {
  re2::RE2::Options options;
  options.set_log_errors(false);
  options.set_dot_nl(false);
  auto compiled = std::make_shared<const Re2Pattern>(pattern, options);
  if (!compiled->ok()) return platform::Error::of(platform::ErrorKind::Invalid, compiled->error());
  return std::shared_ptr<const TextPattern>(std::move(compiled));
}

}  // namespace shell
