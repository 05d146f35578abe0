/*
 * Writes text through C stdio and keeps failures in ok_, which stays false after the first short
 * write or failed flush.
 */
#include "shell/text_out.h"

namespace shell {

void FileTextOut::write(std::string_view text) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) ok_ = false;
}

void FileTextOut::flush() {
  if (std::fflush(file_) != 0) ok_ = false;
}

TextOut& standard_output() {
  static FileTextOut out(stdout);
  return out;
}

TextOut& standard_error() {
  static FileTextOut err(stderr);
  return err;
}

}  // namespace shell
