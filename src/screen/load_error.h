#pragma once
// What stops a screen from loading, and the result type of the loader's steps.

#include <string>

#include "platform/error_or.h"

namespace screen {

struct LoadError {
  std::string file;     // the file as the loader named it (the main file's path as given)
  std::string place;    // a JSON pointer into that file; empty for the file as a whole
  std::string message;  // what is wrong, for a person

  // "FILE: PLACE: MESSAGE", or "FILE: MESSAGE" without a place.
  std::string text() const { return place.empty() ? file + ": " + message : file + ": " + place + ": " + message; }
};

// A value or the load error that kept it from being made.
template <class T>
using Loaded = platform::ErrorOr<T, LoadError>;

}  // namespace screen
