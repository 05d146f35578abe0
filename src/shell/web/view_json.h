#pragma once
// The JSON text of the page's views, written straight into a string: a view is made at every
// frame that changes the screen, and on a slow phone building a tree of values first and
// dumping it cost more than the rest of the frame together.

#include <cstdint>
#include <string>
#include <string_view>

namespace shell::web {

// One JSON object, its members appended in the order they are written.
class JsonObject {
 public:
  explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;
  ~JsonObject() { out_ += '}'; }

  void add(std::string_view key, std::string_view text);
  void add(std::string_view key, const char* text) { add(key, std::string_view(text)); }
  void add(std::string_view key, double number);
  void add(std::string_view key, std::uint32_t number);
  void add(std::string_view key, bool value);
  // A member whose value the caller writes next, as JSON text, into `out`.
  std::string& add_raw(std::string_view key);

 private:
  std::string& out_;
  bool first_ = true;
};

// `text` as a JSON string; bytes that are not UTF-8 become U+FFFD, so that one bad text cannot
// stop the whole view.
void append_json_string(std::string& out, std::string_view text);
// A number as JSON, text that reads back as the same double; null when not finite.
void append_json_number(std::string& out, double number);

}  // namespace shell::web
