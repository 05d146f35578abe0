#pragma once
// Where the shell's texts go: standard output and standard error in the program, a string in
// tests. Not a std::ostream: the first stream a process builds sets up the C++ library's
// locales, about 0.7 MiB of its pages that a headless run has no other use for.

#include <charconv>
#include <concepts>
#include <cstdio>
#include <string>
#include <string_view>

namespace shell {

class TextOut {
 public:
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  virtual void write(std::string_view text) = 0;
  // Passes what was written on at once (a file's buffer); a string holds it already.
  virtual void flush() {}

  TextOut& operator<<(std::string_view text) {
    write(text);
    return *this;
  }
  TextOut& operator<<(char c) {
    write(std::string_view(&c, 1));
    return *this;
  }
  template <std::integral N>
  requires(!std::same_as<N, char> && !std::same_as<N, bool>) TextOut& operator<<(N n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    return *this;
  }

 protected:
  TextOut() = default;
  ~TextOut() = default;
};

// Text into a C file through its buffer (standard output, standard error, a file opened for it).
class FileTextOut final : public TextOut {
 public:
  explicit FileTextOut(std::FILE* file) : file_(file) {}
  void write(std::string_view text) override;
  void flush() override;
  // False once a write or a flush has failed.
  bool ok() const { return ok_; }

 private:
  std::FILE* file_;
  bool ok_ = true;
};

// Text kept in a string.
class StringTextOut final : public TextOut {
 public:
  StringTextOut() = default;
  void write(std::string_view text) override { text_.append(text); }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// The process's standard output and standard error.
TextOut& standard_output();
TextOut& standard_error();

}  // namespace shell
