/*
 * Keeps the last formatted text and the inputs it was made from, and formats again when an input
 * differs; each rebuild raises the revision that show() passes on with the text.
 */
#include "mining/label_texts.h"

#include <bit>

#include "platform/text/dates.h"
#include "platform/text/numbers.h"

namespace app {

const std::string& NumberText::of(float value, const platform::text::Culture& culture) {
  // Bits, not ==: 0.0 and -0.0 are one value but a NaN would never match itself.
  const auto bits = std::bit_cast<std::uint32_t>(value);
  // A null culture_ forces the first build; otherwise a first value of 0.0, whose bits equal the
  // initial bits_, would return an empty text.
  if (culture_ == &culture && bits == bits_) return text_;
  text_.assign(prefix_);
  text_ += platform::text::float_text(value, culture);
  text_ += suffix_;
  bits_ = bits;
  culture_ = &culture;
  ++revision_;
  return text_;
}

const std::string& MinuteDateText::of(const platform::LocalDateTime& now, const platform::text::Culture& culture) {
  const bool same_minute = now.year == minute_.year && now.month == minute_.month && now.day == minute_.day &&
                           now.hour == minute_.hour && now.minute == minute_.minute;
  if (culture_ == &culture && same_minute) return text_;
  text_ = platform::text::format_date(now, pattern_, culture);
  minute_ = now;
  culture_ = &culture;
  ++revision_;
  return text_;
}

}  // namespace app
