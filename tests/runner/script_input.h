#pragma once
// A script given to the runner as its standard input: a temporary file holding the text, read
// from its start.

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace runner_test {

class ScriptInput {
 public:
  explicit ScriptInput(std::string_view text) : file_(std::tmpfile()) {
    if (file_ == nullptr || std::fwrite(text.data(), 1, text.size(), file_) != text.size())
      throw std::runtime_error("cannot write a temporary script file");
    std::rewind(file_);
  }
  ScriptInput(const ScriptInput&) = delete;
  ScriptInput& operator=(const ScriptInput&) = delete;
  ~ScriptInput() { std::fclose(file_); }
  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_;
};

}  // namespace runner_test
