#pragma once
// Scenario scripts: the text format that drives the app headless, parsed into commands.
//
// Parsing checks everything that can be checked without the app: words, quoting, numbers, the
// command table and the rule that only `pref set` and `pref save` come before `start`. What
// needs the screen (targets, components, products) is checked when the command runs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/error_or.h"
#include "platform/purchasing.h"
#include "shell/text_pattern.h"

namespace shell {

// The longest pattern `expect match` takes; scripts' patterns are a line or two.
inline constexpr std::size_t kMaxPatternLength = 4096;

// One word of a line; a quoted word is always taken literally (an object's exact name, a text).
struct Word {
  std::string text;
  bool quoted = false;
};

// A value of the store as a script writes it; `Missing` only in expectations.
struct ScriptValue {
  enum class Kind { Int, Float, String, Missing };
  Kind kind = Kind::Missing;
  std::int32_t int_value = 0;
  float float_value = 0;
  std::string string_value;
};

// A count of seconds as written, kept exact: units / 10^decimals.
struct Seconds {
  std::int64_t units = 0;
  int decimals = 0;
  double value() const;
  // Frames at `fps` that cover this many seconds, rounded up, in integer arithmetic.
  std::int64_t frames(int fps) const;
};

enum class Op {
  PrefSet,
  PrefSave,
  Start,
  Frames,
  Wait,
  Tap,
  Call,
  Type,
  KeyBack,
  Buy,
  Fail,
  Settle,
  Restart,
  Dump,
  ExpectText,
  ExpectMatch,
  ExpectShown,
  ExpectHidden,
  ExpectCount,
  ExpectPref,
  ExpectSaved,
  ExpectLog,
  ExpectNolog,
  ExpectEnded,
  ExpectRunning,
};

struct Command {
  Op op = Op::Start;
  int line = 0;            // 1-based
  std::string source;      // the line as written
  Word target;             // tap, type, expect text/match/shown/hidden/count
  std::string name;        // a pref key, Component.Operation of call, a product
  std::string text;        // the text of type, expect text/match/log/nolog
  std::int64_t count = 0;  // frames N, expect count N
  Seconds seconds;         // wait, settle
  ScriptValue value;       // pref set, expect pref/saved
  platform::FailureReason reason = platform::FailureReason::Unknown;
  std::shared_ptr<const TextPattern> regex;  // expect match
};

struct Script {
  std::vector<Command> commands;
};

struct ScriptError {
  int line = 0;
  std::string source;
  std::string reason;
};

platform::ErrorOr<Script, ScriptError> parse_script(std::string_view text);

// A text in the script's quoting, so that output stays on one line: "a\"b\n".
std::string quote_text(std::string_view text);

// The largest count of frames one command may run; virtual time stays within 64-bit nanoseconds.
inline constexpr std::int64_t kMaxFramesPerCommand = 1'000'000'000;

}  // namespace shell
