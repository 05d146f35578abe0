#pragma once
// A withdrawal notice as the relay receives it, and its text form in the preference store.
//
// A notice is built once, when its withdrawal is accepted; every later attempt and every resend
// posts exactly these fields, so the relay never hears of a withdrawal under another amount.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"

namespace app {

struct Notice {
  std::string receipt;                      // "RFX" and 18 digits: how the relay tells repeats apart
  std::vector<platform::FormField> fields;  // in the order they are posted
  int failed_attempts = 0;                  // attempts the relay did not accept, while pending

  // The same withdrawal's notice: the attempt count does not take part.
  bool same_as(const Notice& other) const;
};

// The text form: a header line, then per notice its receipt, attempt count, field count and the
// fields, each text written as <byte length>:<bytes> so that any byte may appear in it.
std::string encode_notices(const std::vector<Notice>& notices);
// The empty text (a key that holds nothing) is the empty list; a malformed text gives nothing.
std::optional<std::vector<Notice>> decode_notices(std::string_view text);

}  // namespace app
