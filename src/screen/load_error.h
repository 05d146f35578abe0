#pragma once
// What stops a screen from loading, and the result type of the loader's steps.

#include <string>
#include <utility>
#include <variant>

namespace screen {

struct LoadError {
  std::string file;     // the file as the loader named it (the main file's path as given)
  std::string place;    // a JSON pointer into that file; empty for the file as a whole
  std::string message;  // what is wrong, for a person

  // "FILE: PLACE: MESSAGE", or "FILE: MESSAGE" without a place.
  std::string text() const {
    return place.empty() ? file + ": " + message : file + ": " + place + ": " + message;
  }
};

// A value or the error that kept it from being made.
template <class T>
class Loaded {
 public:
  Loaded(T value) : state_(std::move(value)) {}            // NOLINT: implicit by design
  Loaded(LoadError error) : state_(std::move(error)) {}    // NOLINT: implicit by design

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const LoadError& error() const { return std::get<LoadError>(state_); }

 private:
  std::variant<T, LoadError> state_;
};

}  // namespace screen
