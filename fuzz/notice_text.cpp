// Fuzz target: the notice outbox's stored text, as the preference store may hold it after any
// damage.
//
// The bytes are the stored text. A text that decodes encodes to one that decodes to the same
// notices and encodes to itself again; one that does not decode leaves an outbox with nothing
// pending. The outbox over the text counts a failure on every pending notice and takes them out
// one by one, losing none on the way. And the bytes,
// split at NULs into a receipt and fields, make a notice whose text gives it back byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "platform/prefs.h"
#include "withdrawal/notice.h"
#include "withdrawal/notice_outbox.h"

namespace {

bool same_notices(const std::vector<app::Notice>& a, const std::vector<app::Notice>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!a[i].same_as(b[i]) || a[i].failed_attempts != b[i].failed_attempts) return false;
  return true;
}

// The bytes split at NULs: the receipt, then names and values in turn.
app::Notice notice_of(std::string_view input) {
  app::Notice notice;
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= input.size(); ++i) {
    if (i < input.size() && input[i] != '\0') continue;
    pieces.emplace_back(input.substr(start, i - start));
    start = i + 1;
  }
  notice.receipt = pieces.front();
  for (std::size_t i = 1; i + 1 < pieces.size(); i += 2) notice.fields.push_back({pieces[i], pieces[i + 1]});
  notice.failed_attempts = static_cast<int>(input.size() % 7);
  return notice;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const auto decoded = app::decode_notices(input);
  if (decoded) {
    const std::string text = app::encode_notices(*decoded);
    const auto again = app::decode_notices(text);
    FUZZ_CHECK(again && same_notices(*again, *decoded), "the text of %zu decoded notices reads otherwise",
               decoded->size());
    FUZZ_CHECK(app::encode_notices(*again) == text, "encoding is not a fixed point");
  }

  platform::MemoryPrefStore prefs;
  prefs.set_string(app::NoticeOutbox::kPendingKey, input);
  app::NoticeOutbox outbox(prefs);
  std::vector<app::Notice> pending = outbox.pending();
  FUZZ_CHECK(pending.size() == (decoded ? decoded->size() : 0), "%zu pending of a text that decodes to %zu",
             pending.size(), decoded ? decoded->size() : 0);
  while (!pending.empty()) {
    const app::Notice first = pending.front();
    FUZZ_CHECK(outbox.holds(first), "a pending notice is not held");
    const auto failures = outbox.count_failure(first);
    FUZZ_CHECK(failures && *failures >= first.failed_attempts && outbox.holds(first),
               "a failure counted on a notice of %d failures loses it", first.failed_attempts);
    FUZZ_CHECK(outbox.remove(first), "a pending notice cannot be removed");
    const std::vector<app::Notice> rest = outbox.pending();
    FUZZ_CHECK(rest.size() < pending.size(), "removing a notice left %zu of %zu", rest.size(), pending.size());
    pending = rest;
  }

  const app::Notice made = notice_of(input);
  const auto back = app::decode_notices(app::encode_notices({made}));
  FUZZ_CHECK(
      back && back->size() == 1 && back->front().same_as(made) && back->front().failed_attempts == made.failed_attempts,
      "a notice of %zu fields does not come back", made.fields.size());
  return 0;
}
