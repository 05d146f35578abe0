#pragma once
// The sizes of short texts a front end measured, by font, wrap width and text. The layout pass
// asks for the same texts' sizes again at every pass (each button's width several times a pass),
// and in the page each question is a call out to the browser and back; a screen's texts are
// measured once, and a text that changes (a balance) only in its new form.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shell/layout/look.h"

namespace shell::layout {

class KnownTextSizes {
 public:
  // What is kept, in bytes of text: past it, everything is forgotten and measured anew.
  static constexpr std::size_t kKeptBytes = 256 * 1024;

  // The size of `text` in `font` at `width` (what `measure()` gives), measured once.
  template <class Measure>
  float size(std::string_view text, const FontSpec& font, float width, Measure&& measure) {
    key_.clear();
    append(static_cast<int>(font.family));
    append(font.size);
    append(width);
    key_.append(text);
    if (auto known = known_.find(key_); known != known_.end()) return known->second;
    const float measured = measure();
    if (bytes_ + key_.size() > kKeptBytes) {
      known_.clear();
      bytes_ = 0;
    }
    bytes_ += key_.size();
    known_.emplace(key_, measured);
    return measured;
  }

 private:
  template <class T>
  void append(T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    key_.append(bytes, sizeof value);
  }

  std::unordered_map<std::string, float> known_;
  std::size_t bytes_ = 0;
  std::string key_;  // kept, so that a question that is known allocates nothing
};

}  // namespace shell::layout
