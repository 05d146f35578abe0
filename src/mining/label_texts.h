#pragma once
// Label texts that the main screen rebuilds only when what they show changes.
//
// The refresh runs every frame but its numbers and the date change seldom; these keep the last
// text so that a frame with nothing new formats nothing. The values themselves are still read
// every frame: a text is a function of the value (and culture), not a copy of the stored state.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/scene.h"
#include "platform/text/culture.h"

namespace app {

// prefix + default decimal text of a 32-bit value + suffix.
class NumberText {
 public:
  NumberText(std::string_view prefix, std::string_view suffix) : prefix_(prefix), suffix_(suffix) {}
  const std::string& of(float value, const platform::text::Culture& culture);
  // Changes whenever of() makes its text again, for ObjectRef::set_text's stamp.
  std::uint64_t revision() const { return revision_; }
  // label.set_text(of(value, culture)), comparing no texts while neither has changed.
  void show(const platform::ObjectRef& label, float value, const platform::text::Culture& culture) {
    const std::string& text = of(value, culture);  // first: it may count a revision
    label.set_text(text, stamp_, revision_);
  }

 private:
  std::string prefix_;
  std::string suffix_;
  std::string text_;
  std::uint32_t bits_ = 0;
  const platform::text::Culture* culture_ = nullptr;  // null until the first text is built
  std::uint64_t revision_ = 0;
  platform::TextStamp stamp_;  // of the label show() sets
};

// A date pattern without seconds, formatted again only when the local minute changes.
class MinuteDateText {
 public:
  explicit MinuteDateText(std::string_view pattern) : pattern_(pattern) {}
  const std::string& of(const platform::LocalDateTime& now, const platform::text::Culture& culture);
  std::uint64_t revision() const { return revision_; }
  void show(const platform::ObjectRef& label, const platform::LocalDateTime& now,
            const platform::text::Culture& culture) {
    const std::string& text = of(now, culture);
    label.set_text(text, stamp_, revision_);
  }

 private:
  std::string pattern_;
  std::string text_;
  platform::LocalDateTime minute_;
  const platform::text::Culture* culture_ = nullptr;
  std::uint64_t revision_ = 0;
  platform::TextStamp stamp_;  // of the label show() sets
};

}  // namespace app
