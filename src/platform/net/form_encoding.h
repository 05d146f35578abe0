#pragma once
// application/x-www-form-urlencoded, as browsers write and read it.
//
// Encoding keeps ASCII letters, digits and "*-._", writes a blank as "+" and every other byte as
// a percent escape with uppercase hex. Names and values are taken as bytes (UTF-8 text in
// practice) and escaped as they are, so decoding gives back exactly what was encoded.

#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"

namespace platform::net {

// One name or value, escaped.
std::string form_encode_component(std::string_view bytes);
// "name=value" pairs joined by "&", in the order given.
std::string form_encode(const std::vector<FormField>& fields);

// "+" becomes a blank and "%XY" with two hex digits the byte XY; a "%" without two hex digits
// stays as it is.
std::string form_decode_component(std::string_view text);
// Splits on "&", skips empty pieces, and splits each piece at its first "=" (none: the value is
// empty). Order and duplicates are kept; the bytes are returned as decoded, not checked as UTF-8.
std::vector<FormField> form_decode(std::string_view body);

}  // namespace platform::net
