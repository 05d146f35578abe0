// Fuzz target: the form encoder against the decoder, and the UTF-8 repair.
//
// The input is split at NUL bytes into alternating names and values. Encoding them and decoding
// the result must give them back in order; the whole input as one component must survive with
// its NUL bytes; decoding arbitrary input and encoding it again must be stable; and repaired
// UTF-8 must be a fixed point of the repair.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/net/form_encoding.h"
#include "platform/net/utf8.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool on_the_wire(std::string_view encoded) {
  for (char c : encoded) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  using platform::FormField;
  namespace net = platform::net;

  std::vector<FormField> fields;
  std::size_t start = 0;
  bool name_next = true;
  for (std::size_t i = 0; i <= input.size(); ++i) {
    if (i < input.size() && input[i] != '\0') continue;
    const std::string piece(input.substr(start, i - start));
    if (name_next) {
      fields.push_back({piece, {}});
    } else {
      fields.back().value = piece;
    }
    name_next = !name_next;
    start = i + 1;
  }
  const std::string body = net::form_encode(fields);
  check(on_the_wire(body));
  const std::vector<FormField> back = net::form_decode(body);
  check(back.size() == fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i)
    check(back[i].name == fields[i].name && back[i].value == fields[i].value);

  check(net::form_decode_component(net::form_encode_component(input)) == input);

  const std::vector<FormField> parsed = net::form_decode(input);
  const std::vector<FormField> reparsed = net::form_decode(net::form_encode(parsed));
  check(reparsed.size() == parsed.size());
  for (std::size_t i = 0; i < parsed.size(); ++i)
    check(reparsed[i].name == parsed[i].name && reparsed[i].value == parsed[i].value);

  const std::string text = net::to_valid_utf8(input);
  check(net::to_valid_utf8(text) == text);
  check(text.size() <= 3 * input.size());
  return 0;
}
