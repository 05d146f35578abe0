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

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// What went wrong, for a person to read: "cannot create folder /x: Permission denied".
struct Error {
  std::string message;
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

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace platform
