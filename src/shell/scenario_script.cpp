#include "shell/scenario_script.h"

#include <bit>
#include <charconv>
#include <optional>

#include "shell/escaped_text.h"

namespace shell {

namespace {

struct Unusable {
  std::string reason;
};

// One compiled pattern, or why it cannot be one.
std::shared_ptr<const TextPattern> compile_pattern(const std::string& pattern) {
  if (pattern.size() > kMaxPatternLength)
    throw Unusable{"a bad regular expression: longer than " + std::to_string(kMaxPatternLength) + " characters"};
  auto compiled = compile_text_pattern(pattern);
  if (!compiled) throw Unusable{"a bad regular expression: " + compiled.error().message};
  return std::move(compiled).value();
}

bool blank(char c) { return c == ' ' || c == '\t'; }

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

std::uint32_t hex4(std::string_view line, std::size_t at) {
  if (at + 4 > line.size()) throw Unusable{"\\u needs four hexadecimal digits"};
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(line.data() + at, line.data() + at + 4, value, 16);
  if (ec != std::errc() || end != line.data() + at + 4) throw Unusable{"\\u needs four hexadecimal digits"};
  return value;
}

// Splits a line into words; a quoted word ends at its closing quote, which a blank or the end of
// the line must follow.
std::vector<Word> split_words(std::string_view line) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && blank(line[i])) ++i;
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
          if (i == line.size()) break;
          const char e = line[i++];
          switch (e) {
            case '"': word.text += '"'; break;
            case '\\': word.text += '\\'; break;
            case 'n': word.text += '\n'; break;
            case 'r': word.text += '\r'; break;
            case 't': word.text += '\t'; break;
            case 'u': {
              std::uint32_t cp = hex4(line, i);
              i += 4;
              if (cp >= 0xDC00 && cp <= 0xDFFF) throw Unusable{"\\u escape of a lone low surrogate"};
              if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (i + 2 > line.size() || line[i] != '\\' || line[i + 1] != 'u')
                  throw Unusable{"\\u escape of a high surrogate without its low half"};
                const std::uint32_t low = hex4(line, i + 2);
                if (low < 0xDC00 || low > 0xDFFF) throw Unusable{"\\u escape of a high surrogate without its low half"};
                i += 6;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
              }
              append_utf8(word.text, cp);
              break;
            }
            default:
              throw Unusable{std::string("unknown escape \\") + e + " (use \\\", \\\\, \\n, \\r, \\t or \\uXXXX)"};
          }
        }
      }
      if (!closed) throw Unusable{"a quoted word has no closing quote"};
      if (i < line.size() && !blank(line[i])) throw Unusable{"a blank must follow a closing quote"};
    } else {
      while (i < line.size() && !blank(line[i])) {
        if (line[i] == '"') throw Unusable{"a quote inside a word (quote the whole word)"};
        word.text += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
}

template <class T>
std::optional<T> whole_number(std::string_view s) {
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

std::int64_t count_word(const Word& w, std::string_view what, std::int64_t max) {
  const bool digits_only = !w.text.empty() && w.text.find_first_not_of("0123456789") == std::string::npos;
  const auto n = digits_only ? whole_number<std::int64_t>(w.text) : std::nullopt;
  if (!n || *n > max)
    throw Unusable{std::string(what) + " must be a whole number from 0 to " + std::to_string(max) + ", not \"" +
                   w.text + "\""};
  return *n;
}

Seconds seconds_word(const Word& w) {
  const std::string& s = w.text;
  const std::size_t dot = s.find('.');
  const std::string whole = s.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : s.substr(dot + 1);
  const bool ok = !whole.empty() && whole.size() <= 10 && fraction.size() <= 9 &&
                  whole.find_first_not_of("0123456789") == std::string::npos &&
                  fraction.find_first_not_of("0123456789") == std::string::npos &&
                  (dot == std::string::npos || !fraction.empty());
  if (!ok) throw Unusable{"seconds must be a decimal such as 1.5 (at most 9 decimals), not \"" + s + "\""};
  const auto units = whole_number<std::int64_t>(whole + fraction);
  Seconds out;
  out.units = units.value_or(INT64_MAX);
  out.decimals = static_cast<int>(fraction.size());
  if (!units || out.value() > 1e9) throw Unusable{"seconds must not pass 1000000000"};
  return out;
}

float float_word(const Word& w) {
  const std::string& s = w.text;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    const std::string_view hex = std::string_view(s).substr(2);
    std::uint32_t bits = 0;
    const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    if (ec != std::errc() || end != hex.data() + hex.size() || hex.size() > 8)
      throw Unusable{"float bits must be 0x and at most 8 hexadecimal digits, not \"" + s + "\""};
    return std::bit_cast<float>(bits);
  }
  float value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty())
    throw Unusable{"a float must be a decimal such as 1.3 or bits such as 0x3F8CCCCD, not \"" + s + "\""};
  return value;
}

// `int N`, `float X`, `string TEXT`, and with `allow_missing` also `missing`.
ScriptValue value_words(const std::vector<Word>& w, std::size_t at, bool allow_missing) {
  const auto need = [&](std::size_t n) {
    if (w.size() != at + n)
      throw Unusable{n == 1 ? "expected nothing after \"missing\"" : "expected a kind and one value"};
  };
  if (w.size() <= at)
    throw Unusable{allow_missing ? "expected int N, float X, string TEXT or missing"
                                 : "expected int N, float X or string TEXT"};
  ScriptValue v;
  const std::string& kind = w[at].text;
  if (kind == "int") {
    need(2);
    const auto n = whole_number<std::int32_t>(w[at + 1].text);
    if (!n) throw Unusable{"an int must be a whole number in the 32-bit range, not \"" + w[at + 1].text + "\""};
    v.kind = ScriptValue::Kind::Int;
    v.int_value = *n;
  } else if (kind == "float") {
    need(2);
    v.kind = ScriptValue::Kind::Float;
    v.float_value = float_word(w[at + 1]);
  } else if (kind == "string") {
    need(2);
    v.kind = ScriptValue::Kind::String;
    v.string_value = w[at + 1].text;
  } else if (kind == "missing" && allow_missing) {
    need(1);
    v.kind = ScriptValue::Kind::Missing;
  } else {
    throw Unusable{"unknown value kind \"" + kind + "\" (int, float, string" + (allow_missing ? ", missing)" : ")")};
  }
  return v;
}

void arity(const std::vector<Word>& w, std::size_t n, std::string_view form) {
  if (w.size() != n) throw Unusable{"expected: " + std::string(form)};
}

Command parse_command(const std::vector<Word>& w) {
  Command c;
  const std::string& head = w[0].text;
  const std::string second = w.size() > 1 ? w[1].text : "";
  if (head == "pref" && second == "set") {
    if (w.size() < 3) throw Unusable{"expected: pref set KEY int N | float X | string TEXT"};
    c.op = Op::PrefSet;
    c.name = w[2].text;
    c.value = value_words(w, 3, false);
  } else if (head == "pref" && second == "save") {
    arity(w, 2, "pref save");
    c.op = Op::PrefSave;
  } else if (head == "start") {
    arity(w, 1, "start");
    c.op = Op::Start;
  } else if (head == "frames") {
    arity(w, 2, "frames N");
    c.op = Op::Frames;
    c.count = count_word(w[1], "N", kMaxFramesPerCommand);
  } else if (head == "wait") {
    arity(w, 2, "wait SECONDS");
    c.op = Op::Wait;
    c.seconds = seconds_word(w[1]);
  } else if (head == "tap") {
    arity(w, 2, "tap TARGET");
    c.op = Op::Tap;
    c.target = w[1];
  } else if (head == "call") {
    arity(w, 2, "call Component.Operation");
    c.op = Op::Call;
    c.name = w[1].text;
    const std::size_t dot = c.name.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == c.name.size())
      throw Unusable{"expected Component.Operation, not \"" + c.name + "\""};
  } else if (head == "type") {
    arity(w, 3, "type TARGET \"TEXT\"");
    c.op = Op::Type;
    c.target = w[1];
    c.text = w[2].text;
  } else if (head == "key") {
    arity(w, 2, "key back");
    if (second != "back") throw Unusable{"the only key is back, not \"" + second + "\""};
    c.op = Op::KeyBack;
  } else if (head == "buy") {
    arity(w, 2, "buy PRODUCT");
    c.op = Op::Buy;
    c.name = w[1].text;
  } else if (head == "fail") {
    arity(w, 3, "fail PRODUCT REASON");
    c.op = Op::Fail;
    c.name = w[1].text;
    const auto reason = platform::failure_reason_from_name(w[2].text);
    if (!reason) {
      std::string names;
      for (std::string_view n : platform::kFailureReasonNames) names += (names.empty() ? "" : ", ") + std::string(n);
      throw Unusable{"unknown failure reason \"" + w[2].text + "\" (one of " + names + ")"};
    }
    c.reason = *reason;
  } else if (head == "settle") {
    if (w.size() > 2) throw Unusable{"expected: settle [SECONDS]"};
    c.op = Op::Settle;
    c.seconds = w.size() == 2 ? seconds_word(w[1]) : Seconds{10, 0};
  } else if (head == "restart") {
    arity(w, 1, "restart");
    c.op = Op::Restart;
  } else if (head == "dump") {
    arity(w, 1, "dump");
    c.op = Op::Dump;
  } else if (head == "expect") {
    if (w.size() < 2)
      throw Unusable{"expect what? (text, match, shown, hidden, count, pref, saved, log, nolog, ended, running)"};
    if (second == "text" || second == "match") {
      arity(w, 4, "expect " + second + " TARGET \"" + (second == "text" ? "TEXT" : "REGEX") + "\"");
      c.op = second == "text" ? Op::ExpectText : Op::ExpectMatch;
      c.target = w[2];
      c.text = w[3].text;
      if (c.op == Op::ExpectMatch) {
        c.regex = compile_pattern(c.text);
      }
    } else if (second == "shown" || second == "hidden") {
      arity(w, 3, "expect " + second + " TARGET");
      c.op = second == "shown" ? Op::ExpectShown : Op::ExpectHidden;
      c.target = w[2];
    } else if (second == "count") {
      arity(w, 4, "expect count TARGET N");
      c.op = Op::ExpectCount;
      c.target = w[2];
      c.count = count_word(w[3], "N", INT64_MAX);
    } else if (second == "pref" || second == "saved") {
      if (w.size() < 4) throw Unusable{"expected: expect " + second + " KEY int N | float X | string TEXT | missing"};
      c.op = second == "pref" ? Op::ExpectPref : Op::ExpectSaved;
      c.name = w[2].text;
      c.value = value_words(w, 3, true);
    } else if (second == "log" || second == "nolog") {
      arity(w, 3, "expect " + second + " \"TEXT\"");
      c.op = second == "log" ? Op::ExpectLog : Op::ExpectNolog;
      c.text = w[2].text;
    } else if (second == "ended" || second == "running") {
      arity(w, 2, "expect " + second);
      c.op = second == "ended" ? Op::ExpectEnded : Op::ExpectRunning;
    } else {
      throw Unusable{"unknown expectation \"" + second + "\""};
    }
  } else {
    throw Unusable{"unknown command \"" + head + "\""};
  }
  return c;
}

}  // namespace

double Seconds::value() const {
  double d = static_cast<double>(units);
  for (int i = 0; i < decimals; ++i) d /= 10;
  return d;
}

std::int64_t Seconds::frames(int fps) const {
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // units * fps / scale, rounded up, without overflow: the whole part and the rest apart.
  const std::int64_t whole = units / scale;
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
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    try {
      std::vector<Word> words = split_words(line);
      if (words[0].quoted) throw Unusable{"a command word is never quoted"};
      Command command = parse_command(words);
      if (command.op == Op::Start) {
        if (started) throw Unusable{"start may come only once (restart starts the app again)"};
        started = true;
      } else if (!started && command.op != Op::PrefSet && command.op != Op::PrefSave) {
        throw Unusable{"only pref set and pref save may come before start"};
      }
      command.line = number;
      command.source = std::string(line);
      script.commands.push_back(std::move(command));
    } catch (const Unusable& u) {
      return ScriptError{number, std::string(line), u.reason};
    }
  }
  return script;
}

std::string quote_text(std::string_view text) { return "\"" + escape_text(text, EscapeQuotes::Yes) + "\""; }

}  // namespace shell
