#pragma once
// The one result type of every fallible call outside the runtime's guard: a value, or the error
// that kept it from being made. It is [[nodiscard]], so a caller that drops a failure gets a
// warning (an error here). Exceptions stay for MissingObject, which the runtime's guard turns
// into a log line, and for a programmer's mistake.
//
//   platform::ErrorOr<Config> read_config(const std::string& path);
//   auto config = read_config(path);
//   if (!config) return config.error();   // an ErrorOr<U> of the same error type
//   use(config.value());
//   Config same = TRY(read_config(path));  // the same in one line
//   if (result.error().is(platform::ErrorKind::InUse)) ...  // decide by the kind

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// Why a call failed, for the caller to decide on. A caller branches on the kind, never on the
// message's words.
enum class ErrorKind : std::uint8_t {
  Failed,       // nothing more specific to say
  Invalid,      // a value or text that cannot be used as given
  NotFound,     // a file, key or object that is not there
  Unavailable,  // something this run needs is missing from the machine (a display)
  InUse,        // held by another running instance or process
  Refused,      // the other side or the system said no (permissions, a refused connection)
  Damaged,      // stored data that is not what it must be
  TooLarge,     // over a limit
  Unreachable,  // a host or service that could not be reached
  Untrusted,    // a certificate or peer that could not be verified
  TimedOut,     // no answer in the time allowed
  Cancelled,    // stopped on purpose before it ended
  Unexpected,   // found otherwise than expected (a scenario's expectation not met)
};

// What went wrong: its kind, and for a person to read: "cannot create folder /x: Permission
// denied". `Error{"text"}` is a failure of kind Failed.
struct Error {
  std::string message;
  ErrorKind kind = ErrorKind::Failed;

  static Error of(ErrorKind kind, std::string message) { return Error{std::move(message), kind}; }
  bool is(ErrorKind k) const { return kind == k; }
};

template <class T, class E = Error>
class [[nodiscard]] ErrorOr {
  static_assert(!std::is_same_v<std::remove_cv_t<T>, E>, "a value and its error must differ in type");

 public:
  ErrorOr(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  ErrorOr(E error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Reading the value of a failure (or the error of a success) is a programmer's mistake: it
  // throws std::bad_variant_access.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const E& error() const { return std::get<1>(state_); }
  // Moves the value out; for TRY.
  T release_value() { return std::move(value()); }

 private:
  std::variant<T, E> state_;
};

// Success carries nothing: `return {};`.
template <class E>
class [[nodiscard]] ErrorOr<void, E> {
 public:
  ErrorOr() = default;
  ErrorOr(E error) : error_(std::move(error)), failed_(true) {}  // NOLINT: implicit by design

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const E& error() const { return error_; }
  void release_value() {}

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace platform

// Evaluates `expression`, an ErrorOr; on failure returns its error from the enclosing function
// (which returns an ErrorOr of any type), else yields its value:
//   Config config = TRY(read_config(path));
// A GNU statement expression, which GCC and clang both take (`__extension__` keeps -Wpedantic
// quiet about it). Each use names its result apart, so that a TRY inside another does not
// shadow it.
#define TRY(expression) QZT_TRY_AS_(expression, QZT_TRY_NAME_(__COUNTER__))
#define QZT_TRY_NAME_(n) QZT_TRY_JOIN_(try_result_, n)
#define QZT_TRY_JOIN_(a, b) a##b
#define QZT_TRY_AS_(expression, result)      \
  __extension__({                            \
    auto&& result = (expression);            \
    if (!result.ok()) return result.error(); \
    std::move(result).release_value();       \
  })
