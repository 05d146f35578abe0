/*
 * Turns script text into a list of commands, stopping at the first line that cannot be used. Each
 * line passes through two stages: it is split into words with quotes and escapes decoded, then the
 * words are matched against the command table and their numbers, values and patterns converted. A
 * helper that fails returns an error holding only a reason, which TRY passes up until parse_script
 * adds the line's number and text. The one state carried from line to line is whether `start` has
 * been seen.
 */
#include "shell/scenario_script.h"

#include <bit>
#include <charconv>
#include <optional>

#include "platform/text/escaped_text.h"
#include "platform/text/numbers.h"

namespace shell {

namespace {

// What makes a line of a script unusable, in a few words.
platform::Error unusable(std::string reason) {
  return platform::Error::of(platform::ErrorKind::Invalid, std::move(reason));
}

// One compiled pattern, or why it cannot be one.
platform::ErrorOr<std::shared_ptr<const TextPattern>> compile_pattern(const std::string& pattern) {
  // Checked before compiling, so an overlong pattern never reaches the compiler. size() counts
  // bytes, so a non-ASCII character uses up more than one of the limit.
  if (pattern.size() > kMaxPatternLength)
    return unusable("a bad regular expression: longer than " + std::to_string(kMaxPatternLength) + " characters");
  auto compiled = compile_text_pattern(pattern);
  if (!compiled) return unusable("a bad regular expression: " + compiled.error().message);
  return compiled;
}

// A carriage return is not a blank; parse_script takes one off the line's end before the words are
// split.
bool blank(char c) { return c == ' ' || c == '\t'; }

// The lead byte tells the length and holds the top bits, and each following byte holds six more:
// 0x20AC becomes E2 82 AC. The caller must have joined surrogate pairs already, since a lone half
// would be encoded here as invalid UTF-8.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads exactly four digits from `at` without moving the caller's position, which the caller
// advances itself.
platform::ErrorOr<std::uint32_t> hex4(std::string_view line, std::size_t at) {
  if (at + 4 > line.size()) return unusable("\\u needs four hexadecimal digits");
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(line.data() + at, line.data() + at + 4, value, 16);
  // from_chars stops quietly at the first character that is no digit, so "12G4" would pass as 0x12
  // without the comparison of `end`.
  if (ec != std::errc() || end != line.data() + at + 4) return unusable("\\u needs four hexadecimal digits");
  return value;
}

// Splits a line into words; a quoted word ends at its closing quote, which a blank or the end of
// the line must follow.
platform::ErrorOr<std::vector<Word>> split_words(std::string_view line) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && blank(line[i])) ++i;
    // The only successful way out. A line of blanks gives an empty list, which parse_line must not
    // be handed.
    if (i == line.size()) return words;
    Word word;
    if (line[i] == '"') {
      word.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size() && !closed) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
        } else if (c != '\\') {
          word.text += c;
        } else {
          // A backslash that ends the line leaves `closed` false, so it is reported as a missing
          // closing quote.
          if (i == line.size()) break;
          const char e = line[i++];
          switch (e) {
            case '"': word.text += '"'; break;
            case '\\': word.text += '\\'; break;
            case 'n': word.text += '\n'; break;
            case 'r': word.text += '\r'; break;
            case 't': word.text += '\t'; break;
            case 'u': {
              std::uint32_t cp = TRY(hex4(line, i));
              i += 4;
              // A proper low half is consumed together with its high half further down, so one met
              // here has no partner.
              if (cp >= 0xDC00 && cp <= 0xDFFF) return unusable("\\u escape of a lone low surrogate");
              if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (i + 2 > line.size() || line[i] != '\\' || line[i + 1] != 'u')
                  return unusable("\\u escape of a high surrogate without its low half");
                const std::uint32_t low = TRY(hex4(line, i + 2));
                if (low < 0xDC00 || low > 0xDFFF)
                  return unusable("\\u escape of a high surrogate without its low half");
                // Passes the second backslash, its u and four digits; the first escape's digits
                // were passed above.
                i += 6;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
              }
              append_utf8(word.text, cp);
              break;
            }
            default:
              return unusable(std::string("unknown escape \\") + e + " (use \\\", \\\\, \\n, \\r, \\t or \\uXXXX)");
          }
        }
      }
      if (!closed) return unusable("a quoted word has no closing quote");
      // Without this, "a"b would silently become two words.
      if (i < line.size() && !blank(line[i])) return unusable("a blank must follow a closing quote");
    } else {
      // Outside quotes a backslash is an ordinary character; escapes are decoded only in quoted
      // words.
      while (i < line.size() && !blank(line[i])) {
        if (line[i] == '"') return unusable("a quote inside a word (quote the whole word)");
        word.text += line[i++];
      }
    }
    // Reached for "" as well, so an empty text can be written as an argument.
    words.push_back(std::move(word));
  }
}

// Takes the whole of `s` or nothing: trailing characters, an empty text and a value outside T's
// range all give nullopt. from_chars allows a leading minus but no plus and no blanks.
template <class T>
std::optional<T> whole_number(std::string_view s) {
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

platform::ErrorOr<std::int64_t> count_word(const Word& w, std::string_view what, std::int64_t max) {
  // Tested first because whole_number would accept a minus sign. Leading zeros are fine, so "007"
  // is 7, while a number too large for 64 bits ends in the same message as one above `max`.
  const bool digits_only = !w.text.empty() && w.text.find_first_not_of("0123456789") == std::string::npos;
  const auto n = digits_only ? whole_number<std::int64_t>(w.text) : std::nullopt;
  if (!n || *n > max)
    return unusable(std::string(what) + " must be a whole number from 0 to " + std::to_string(max) + ", not \"" +
                    w.text + "\"");
  return *n;
}

// Drops the dot and keeps the digits as one integer, so nothing is rounded: "1.50" becomes units
// 150 with 2 decimals.
platform::ErrorOr<Seconds> seconds_word(const Word& w) {
  const std::string& s = w.text;
  const std::size_t dot = s.find('.');
  const std::string whole = s.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : s.substr(dot + 1);
  // Both sides of a dot need digits, so ".5" and "1." are refused. The limit of 9 decimals also
  // bounds the power of ten that Seconds::frames builds.
  const bool ok = !whole.empty() && whole.size() <= 10 && fraction.size() <= 9 &&
                  whole.find_first_not_of("0123456789") == std::string::npos &&
                  fraction.find_first_not_of("0123456789") == std::string::npos &&
                  (dot == std::string::npos || !fraction.empty());
  if (!ok) return unusable("seconds must be a decimal such as 1.5 (at most 9 decimals), not \"" + s + "\"");
  const auto units = whole_number<std::int64_t>(whole + fraction);
  Seconds out;
  out.units = units.value_or(INT64_MAX);
  out.decimals = static_cast<int>(fraction.size());
  if (!units || out.value() > 1e9) return unusable("seconds must not pass 1000000000");
  return out;
}

// The 0x form gives the exact bit pattern, so values that a decimal cannot pin down, such as a
// particular NaN, can be written. 0x3FA66666 is the float nearest 1.3.
platform::ErrorOr<float> float_word(const Word& w) {
  const std::string& s = w.text;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    const std::string_view hex = std::string_view(s).substr(2);
    std::uint32_t bits = 0;
    const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    // The length test also refuses zero-padded forms such as 0x000000001, which would convert
    // without overflow.
    if (ec != std::errc() || end != hex.data() + hex.size() || hex.size() > 8)
      return unusable("float bits must be 0x and at most 8 hexadecimal digits, not \"" + s + "\"");
    return std::bit_cast<float>(bits);
  }
  const std::optional<float> value = platform::text::parse_float(s);
  if (!value) return unusable("a float must be a decimal such as 1.3 or bits such as 0x3F8CCCCD, not \"" + s + "\"");
  return *value;
}

// `int N`, `float X`, `string TEXT`, and with `allow_missing` also `missing`.
platform::ErrorOr<ScriptValue> value_words(const std::vector<Word>& w, std::size_t at, bool allow_missing) {
  // `n` counts the words from `at` on, the kind included. For `pref set KEY int 5`, `at` is 3 and
  // need(2) asks for exactly 5 words.
  const auto need = [&](std::size_t n) -> platform::ErrorOr<void> {
    if (w.size() != at + n)
      return unusable(n == 1 ? "expected nothing after \"missing\"" : "expected a kind and one value");
    return {};
  };
  if (w.size() <= at)
    return unusable(allow_missing ? "expected int N, float X, string TEXT or missing"
                                  : "expected int N, float X or string TEXT");
  ScriptValue v;
  const std::string& kind = w[at].text;
  if (kind == "int") {
    TRY(need(2));
    const auto n = whole_number<std::int32_t>(w[at + 1].text);
    if (!n) return unusable("an int must be a whole number in the 32-bit range, not \"" + w[at + 1].text + "\"");
    v.kind = ScriptValue::Kind::Int;
    v.int_value = *n;
  } else if (kind == "float") {
    TRY(need(2));
    v.kind = ScriptValue::Kind::Float;
    v.float_value = TRY(float_word(w[at + 1]));
  } else if (kind == "string") {
    TRY(need(2));
    v.kind = ScriptValue::Kind::String;
    // Taken as split_words decoded it. An unquoted 5 is the text "5" here, and a text with blanks
    // has to be quoted to stay one word.
    v.string_value = w[at + 1].text;
  } else if (kind == "missing" && allow_missing) {
    TRY(need(1));
    v.kind = ScriptValue::Kind::Missing;
  } else {
    return unusable("unknown value kind \"" + kind + "\" (int, float, string" + (allow_missing ? ", missing)" : ")"));
  }
  return v;
}

// `n` includes the command word itself, so `start` has arity 1.
platform::ErrorOr<void> arity(const std::vector<Word>& w, std::size_t n, std::string_view form) {
  if (w.size() != n) return unusable("expected: " + std::string(form));
  return {};
}

// Needs at least one word. Fills just the fields its command uses and leaves the others at their
// defaults, so whoever runs a command must go by `op` before reading them.
platform::ErrorOr<Command> parse_command(const std::vector<Word>& w) {
  Command c;
  const std::string& head = w[0].text;
  // Stays empty when the line has one word, so the comparisons below need no length check. A bare
  // `pref` matches neither branch and ends as an unknown command.
  const std::string second = w.size() > 1 ? w[1].text : "";
  if (head == "pref" && second == "set") {
    // Only guards the read of w[2]; value_words checks the exact length, which depends on the
    // kind.
    if (w.size() < 3) return unusable("expected: pref set KEY int N | float X | string TEXT");
    c.op = Op::PrefSet;
    c.name = w[2].text;
    c.value = TRY(value_words(w, 3, false));
  } else if (head == "pref" && second == "save") {
    TRY(arity(w, 2, "pref save"));
    c.op = Op::PrefSave;
  } else if (head == "start") {
    TRY(arity(w, 1, "start"));
    c.op = Op::Start;
  } else if (head == "frames") {
    TRY(arity(w, 2, "frames N"));
    c.op = Op::Frames;
    c.count = TRY(count_word(w[1], "N", kMaxFramesPerCommand));
  } else if (head == "wait") {
    TRY(arity(w, 2, "wait SECONDS"));
    c.op = Op::Wait;
    c.seconds = TRY(seconds_word(w[1]));
  } else if (head == "tap") {
    TRY(arity(w, 2, "tap TARGET"));
    c.op = Op::Tap;
    // The whole Word is kept, not just its text, because resolving a target depends on whether it
    // was quoted.
    c.target = w[1];
  } else if (head == "call") {
    TRY(arity(w, 2, "call Component.Operation"));
    c.op = Op::Call;
    c.name = w[1].text;
    const std::size_t dot = c.name.find('.');
    // Splits at the first dot and needs something on both sides, so ".Run" and "Shop." are refused
    // while "A.b.c" passes.
    if (dot == std::string::npos || dot == 0 || dot + 1 == c.name.size())
      return unusable("expected Component.Operation, not \"" + c.name + "\"");
  } else if (head == "type") {
    TRY(arity(w, 3, "type TARGET \"TEXT\""));
    c.op = Op::Type;
    c.target = w[1];
    c.text = w[2].text;
  } else if (head == "key") {
    TRY(arity(w, 2, "key back"));
    if (second != "back") return unusable("the only key is back, not \"" + second + "\"");
    c.op = Op::KeyBack;
  } else if (head == "buy") {
    TRY(arity(w, 2, "buy PRODUCT"));
    c.op = Op::Buy;
    c.name = w[1].text;
  } else if (head == "fail") {
    TRY(arity(w, 3, "fail PRODUCT REASON"));
    c.op = Op::Fail;
    c.name = w[1].text;
    const auto reason = platform::failure_reason_from_name(w[2].text);
    if (!reason) {
      std::string names;
      for (std::string_view n : platform::kFailureReasonNames) names += (names.empty() ? "" : ", ") + std::string(n);
      return unusable("unknown failure reason \"" + w[2].text + "\" (one of " + names + ")");
    }
    c.reason = *reason;
  } else if (head == "settle") {
    if (w.size() > 2) return unusable("expected: settle [SECONDS]");
    c.op = Op::Settle;
    // Ten seconds unless the line gives its own limit.
    c.seconds = Seconds{10, 0};
    if (w.size() == 2) c.seconds = TRY(seconds_word(w[1]));
  } else if (head == "restart") {
    TRY(arity(w, 1, "restart"));
    c.op = Op::Restart;
  } else if (head == "dump") {
    TRY(arity(w, 1, "dump"));
    c.op = Op::Dump;
  } else if (head == "expect") {
    // Caught here so that a bare `expect` lists the choices instead of complaining about an
    // unknown expectation with an empty name.
    if (w.size() < 2)
      return unusable("expect what? (text, match, shown, hidden, count, pref, saved, log, nolog, ended, running)");
    if (second == "text" || second == "match") {
      TRY(arity(w, 4, "expect " + second + " TARGET \"" + (second == "text" ? "TEXT" : "REGEX") + "\""));
      c.op = second == "text" ? Op::ExpectText : Op::ExpectMatch;
      c.target = w[2];
      c.text = w[3].text;
      if (c.op == Op::ExpectMatch) {
        // Compiled while parsing, so a bad pattern stops the script before anything has run, and
        // the command shares the finished pattern.
        c.regex = TRY(compile_pattern(c.text));
      }
    } else if (second == "shown" || second == "hidden") {
      TRY(arity(w, 3, "expect " + second + " TARGET"));
      c.op = second == "shown" ? Op::ExpectShown : Op::ExpectHidden;
      c.target = w[2];
    } else if (second == "count") {
      TRY(arity(w, 4, "expect count TARGET N"));
      c.op = Op::ExpectCount;
      c.target = w[2];
      c.count = TRY(count_word(w[3], "N", INT64_MAX));
    } else if (second == "pref" || second == "saved") {
      if (w.size() < 4) return unusable("expected: expect " + second + " KEY int N | float X | string TEXT | missing");
      c.op = second == "pref" ? Op::ExpectPref : Op::ExpectSaved;
      c.name = w[2].text;
      c.value = TRY(value_words(w, 3, true));
    } else if (second == "log" || second == "nolog") {
      TRY(arity(w, 3, "expect " + second + " \"TEXT\""));
      c.op = second == "log" ? Op::ExpectLog : Op::ExpectNolog;
      c.text = w[2].text;
    } else if (second == "ended" || second == "running") {
      TRY(arity(w, 2, "expect " + second));
      c.op = second == "ended" ? Op::ExpectEnded : Op::ExpectRunning;
    } else {
      return unusable("unknown expectation \"" + second + "\"");
    }
  } else {
    return unusable("unknown command \"" + head + "\"");
  }
  return c;
}

// One line's command; `started` tells whether `start` came before it, and turns true at it.
platform::ErrorOr<Command> parse_line(std::string_view line, bool& started) {
  const std::vector<Word> words = TRY(split_words(line));
  // words[0] exists because parse_script skips lines that are empty or hold only blanks.
  if (words[0].quoted) return unusable("a command word is never quoted");
  Command command = TRY(parse_command(words));
  // The order rule is applied after the command has parsed, so a malformed line reports its own
  // mistake first, and a faulty `start` never sets the flag.
  if (command.op == Op::Start) {
    if (started) return unusable("start may come only once (restart starts the app again)");
    started = true;
  } else if (!started && command.op != Op::PrefSet && command.op != Op::PrefSave) {
    return unusable("only pref set and pref save may come before start");
  }
  return command;
}

}  // namespace

// Dividing by ten step by step may round, which is enough for the range check in seconds_word; use
// frames() where the count must be exact.
double Seconds::value() const {
  double d = static_cast<double>(units);
  for (int i = 0; i < decimals; ++i) d /= 10;
  return d;
}

// 1.5 s at 60 fps has scale 10, whole 1 and rest 5: 60 + (300 + 9) / 10 = 90 frames. For 0.01 s
// the rest gives (60 + 99) / 100 = 1, so a part of a frame counts as a full one.
std::int64_t Seconds::frames(int fps) const {
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // units * fps / scale, rounded up, without overflow: the whole part and the rest apart.
  const std::int64_t whole = units / scale;
  // `rest` is below `scale`, at most a billion for parsed values, so its product with `fps` stays
  // small; multiplying all of `units` could overflow.
  const std::int64_t rest = units % scale;
  return whole * fps + (rest * fps + scale - 1) / scale;
}

platform::ErrorOr<Script, ScriptError> parse_script(std::string_view text) {
  Script script;
  bool started = false;
  int number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A last line without a newline runs to the end of the text, and `at` then lands past it and
    // ends the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Counted before blank lines and comments are skipped, so reported numbers match the script as
    // an editor shows it.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    // Only a # that comes first on its line starts a comment; after a command it is part of a
    // word.
    if (first == std::string_view::npos || line[first] == '#') continue;
    auto command = parse_line(line, started);
    if (!command) return ScriptError{number, std::string(line), command.error().message};
    command->line = number;
    command->source = std::string(line);
    script.commands.push_back(std::move(command).value());
  }
  return script;
}

std::string quote_text(std::string_view text) {
  return "\"" + platform::text::escape_text(text, platform::text::EscapeQuotes::Yes) + "\"";
}

}  // namespace shell
