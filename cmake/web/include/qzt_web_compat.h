#pragma once
// What emscripten's C++ library lacks, forced into every source of the web build (never the
// native one), so the sources stay as they are:
// - <coroutine>: clang 14 takes C++20 coroutines from <experimental/coroutine>; the names are
//   brought into std (the file "coroutine" beside this one includes this header).
// - std::bit_cast: __builtin_bit_cast does the same.
// - floating-point to_chars/from_chars: musl's printf and strtod round correctly, so scientific
//   texts come from "%.*e", the shortest text from the fewest digits that read back to the same
//   bits, and reading from strtof/strtod behind the checks that from_chars makes.

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <experimental/coroutine>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;

#ifndef __cpp_lib_bit_cast
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

namespace qzt_web_compat {

template <class F>
inline to_chars_result put(char* first, char* last, const char* text, size_t n) {
  if (static_cast<size_t>(last - first) < n) return {last, errc::value_too_large};
  memcpy(first, text, n);
  return {first + n, errc{}};
}

template <class F>
inline bool same_bits(F a, F b) {
  return memcmp(&a, &b, sizeof a) == 0;
}

template <class F>
inline F read_back(const char* text) {
  if constexpr (is_same_v<F, float>) return strtof(text, nullptr);
  else return strtod(text, nullptr);
}

// With a precision, to_chars writes what printf's %f, %e or %g writes.
template <class F>
inline to_chars_result with_precision(char* first, char* last, F value, chars_format format, int precision) {
  char text[512];
  const char* spec = format == chars_format::fixed ? "%.*f" : format == chars_format::scientific ? "%.*e" : "%.*g";
  const int n = snprintf(text, sizeof text, spec, precision, static_cast<double>(value));
  return put<F>(first, last, text, static_cast<size_t>(n));
}

// The shortest text that reads back to `value`: printf's %e or %f form, whichever is shorter,
// %f on a tie. An integer in %f form is written exactly, as printf writes it.
template <class F>
inline to_chars_result shortest(char* first, char* last, F value) {
  char text[512];
  if (!isfinite(value) || value == 0) {
    const int n = isnan(value) ? snprintf(text, sizeof text, "%snan", signbit(value) ? "-" : "")
                               : snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return put<F>(first, last, text, static_cast<size_t>(n));
  }
  constexpr int kMaxDigits = is_same_v<F, float> ? 9 : 17;
  int precision = 0;
  for (; precision < kMaxDigits - 1; ++precision) {
    snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
    if (same_bits(read_back<F>(text), value)) break;
  }
  snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
  string digits;
  const char* p = text + (text[0] == '-');
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  const int exponent = atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());
  const int exponent_digits = abs(exponent) >= 100 ? 3 : 2;
  const int scientific_length = n + (n > 1) + 2 + exponent_digits;
  const int fixed_length = exponent >= n - 1 ? exponent + 1 : exponent >= 0 ? n + 1 : n + 1 - exponent;
  const bool fixed = fixed_length <= scientific_length;
  string out = signbit(value) ? "-" : "";
  if (!fixed) {
    out += digits[0];
    if (n > 1) out += "." + digits.substr(1);
    char e[8];
    snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', abs(exponent));
    out += e;
  } else if (exponent >= n - 1) {
    snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    out = text;
  } else if (exponent >= 0) {
    out += digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
  } else {
    out += "0." + string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  return put<F>(first, last, out.data(), out.size());
}

template <class F>
inline from_chars_result parse(const char* first, const char* last, F& value) {
  const char* p = first + (first != last && *first == '-');
  // from_chars takes no sign but '-', no blanks and no "0x"; strtod would.
  if (p == last ||
      !(isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N'))
    return {first, errc::invalid_argument};
  string text(first, last);
  if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) text.resize(static_cast<size_t>(p - first) + 1);
  char* end = nullptr;
  errno = 0;
  const F parsed = is_same_v<F, float> ? strtof(text.c_str(), &end) : strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE && (isinf(parsed) || parsed == 0)) return {stop, errc::result_out_of_range};
  value = parsed;
  return {stop, errc{}};
}

}  // namespace qzt_web_compat

// Only the forms this code uses; a shortest text in a given format would fail to compile.
inline to_chars_result to_chars(char* first, char* last, float value) {
  return qzt_web_compat::shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return qzt_web_compat::shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision) {
  return qzt_web_compat::with_precision(first, last, value, format, precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  return qzt_web_compat::with_precision(first, last, value, format, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return qzt_web_compat::parse(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return qzt_web_compat::parse(first, last, value);
}

}  // namespace std
