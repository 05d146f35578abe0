#include "shell/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/bounded_file.h"
#include "platform/text/culture.h"
#include "shell/base_address.h"

namespace shell {

namespace {

using platform::Error;
using platform::ErrorKind;
using platform::ErrorOr;

Error must(const std::string& what) { return Error::of(ErrorKind::Invalid, what); }

// A whole text as one number of type T, or nothing.
template <class T>
std::optional<T> number(const std::string& v) {
  T n{};
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || v.empty()) return std::nullopt;
  return n;
}

// A language tag's shape: a language of 2 to 3 or 5 to 8 letters, then subtags of 1 to 8
// letters and digits, each after a hyphen (or ICU's underscore). What ICU knows is checked apart.
bool well_formed_language_tag(std::string_view tag) {
  std::size_t at = 0;
  for (bool first = true;; first = false) {
    const std::size_t end = std::min(tag.find_first_of("-_", at), tag.size());
    const std::string_view part = tag.substr(at, end - at);
    const bool letters = std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
    const bool alnum = std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
    if (first ? !letters || part.size() < 2 || part.size() == 4 || part.size() > 8
              : !alnum || part.empty() || part.size() > 8)
      return false;
    if (end == tag.size()) return true;
    at = end + 1;
  }
}

// --- how each setting's value is read ------------------------------------------------------------
ErrorOr<void> base(const std::string& v, std::string& out) {
  if (auto checked = check_base_address(v); !checked) return must(checked.error().message);
  out = v;
  return {};
}
ErrorOr<void> content_base(const std::string& v, Settings& out) { return base(v, out.content_base); }
ErrorOr<void> relay_base(const std::string& v, Settings& out) { return base(v, out.relay_base); }

ErrorOr<void> culture(const std::string& v, Settings& out) {
  if (!well_formed_language_tag(v)) return must("is not a well-formed language tag (such as en-US or de-DE)");
  if (!platform::text::Culture::named(v)) return must("names no known culture (try en-US or de-DE)");
  out.culture = v;
  return {};
}

ErrorOr<void> ca_file(const std::string& v, Settings& out) {
  const ErrorOr<std::string> text = v.empty() ? ErrorOr<std::string>(Error{}) : platform::read_bounded_file(v);
  if (!text) {
    const std::string& why = text.error().message;
    return must("must be a readable file of certificates" + (why.empty() ? "" : ": " + why));
  }
  // What the HTTP client will load: without a certificate in it, it would refuse to start.
  if (text->find("-----BEGIN CERTIFICATE-----") == std::string::npos)
    return must("holds no PEM certificate (a \"-----BEGIN CERTIFICATE-----\" block)");
  out.ca_file = v;
  return {};
}

ErrorOr<void> fps(const std::string& v, Settings& out) {
  const auto n = number<int>(v);
  if (!n || *n < 1 || *n > 1000) return must("must be a whole number of frames per second from 1 to 1000");
  out.fps = *n;
  return {};
}

ErrorOr<void> scale(const std::string& v, Settings& out) {
  const auto n = number<double>(v);
  if (!n || !std::isfinite(*n) || *n <= 0 || *n > 8) return must("must be a number above 0 and at most 8");
  out.scale = *n;
  return {};
}

ErrorOr<void> seed(const std::string& v, Settings& out) {
  out.seed = number<std::uint64_t>(v);
  if (!out.seed) return must("must be a whole number from 0 to 18446744073709551615");
  return {};
}

ErrorOr<void> now(const std::string& v, Settings& out) {
  out.now = platform::parse_iso_local(v);
  if (!out.now) return must("must be a local ISO date and time such as 2026-12-23T14:07:00");
  return {};
}

ErrorOr<void> screen(const std::string& v, Settings& out) {
  if (v.empty()) return must("must name a screen file");
  out.screen = v;
  return {};
}

// A text taken as it is given, and an option that takes no value.
template <auto member>
ErrorOr<void> text(const std::string& v, Settings& out) {
  out.*member = v;
  return {};
}
template <auto member>
ErrorOr<void> on(const std::string&, Settings& out) {
  out.*member = true;
  return {};
}

constexpr SettingSpec kTable[] = {
    {"help", "", Takes::Nothing, "print this help and exit", nullptr},
    {"version", "", Takes::Nothing, "print the version and exit", nullptr},
    {"content-base", "QZT_CONTENT_BASE", Takes::Value, "origin of the content server (https://host[:port])",
     content_base},
    {"relay-base", "QZT_RELAY_BASE", Takes::Value, "origin of the notice relay (https://host[:port])", relay_base},
    {"store", "QZT_STORE", Takes::Value, "the preference store's database file (headless: in memory when not given)",
     text<&Settings::store>},
    {"culture", "QZT_CULTURE", Takes::Value, "culture of number and date texts, e.g. en-US or de-DE", culture},
    {"ca-file", "QZT_CA_FILE", Takes::Value, "file of extra trusted CA certificates (PEM)", ca_file},
    {"fps", "QZT_FPS", Takes::Value, "frame rate (headless: of virtual time)", fps},
    {"scale", "QZT_SCALE", Takes::Value, "window scale", scale},
    {"seed", "QZT_SEED", Takes::Value, "seed of every random draw, for repeatable runs", seed},
    {"now", "QZT_NOW", Takes::Value, "local date and time at start, e.g. 2026-12-23T14:07:00", now},
    {"screen", "QZT_SCREEN", Takes::Value, "the screen file", screen},
    {"headless", "", Takes::Nothing, "run without a window, driven by a scenario script", on<&Settings::headless>},
    {"script", "", Takes::Value, "the scenario script (headless), - for standard input", text<&Settings::script>},
    {"screenshot", "", Takes::Value, "run the script headless, then draw the screen into this PNG file",
     text<&Settings::screenshot>},
    {"dump-on-exit", "", Takes::Value,
     "window: write the shown objects to this file when the app ends, and at each SIGUSR1",
     text<&Settings::dump_on_exit>},
    {"purchase-test-menu", "", Takes::Nothing,
     "window: offer a menu in the store's dialog that fails a purchase on purpose, for testing",
     on<&Settings::purchase_test_menu>},
    {"verbose", "", Takes::Nothing, "window: print the log to standard error as well as to its file",
     on<&Settings::verbose>},
};

// A setting's value and where it came from.
struct Given {
  std::string value;
  std::string from;  // "--fps", "QZT_FPS", "fps in FILE"
};

std::optional<Given> pick(const SettingSources& s, const SettingSpec& setting) {
  if (auto it = s.flags.find(setting.name); it != s.flags.end())
    return Given{it->second, "--" + std::string(setting.name)};
  if (!setting.layered()) return std::nullopt;
  if (auto it = s.env.find(setting.env); it != s.env.end() && !it->second.empty())
    return Given{it->second, std::string(setting.env)};
  if (auto it = s.file.find(setting.name); it != s.file.end())
    return Given{it->second, std::string(setting.name) + " in " + s.file_name};
  return std::nullopt;
}

std::string env_culture(const SettingSources& s) {
  // As POSIX: the first of these that is set decides.
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const auto it = s.env.find(variable);
    if (it == s.env.end() || it->second.empty()) continue;
    return platform::text::Culture::named(it->second) ? it->second : "en-US";
  }
  return "en-US";
}

// How the command line's options go together; the first that does not is the error.
ErrorOr<void> check_combination(const SettingSources& s) {
  const auto given = [&s](std::string_view name) { return s.flags.find(name) != s.flags.end(); };
  const auto value = [&s](std::string_view name) { return s.flags.find(name)->second; };
  // A screenshot is a headless run that ends by drawing the screen.
  const bool headless = given("headless") || given("screenshot");
  if (given("screenshot")) {
    if (!given("script")) return must("--screenshot needs --script FILE (the scenario to run before the picture)");
    if (value("screenshot").empty()) return must("--screenshot needs the PNG file to write");
  }
  if (headless && !given("script")) return must("--headless needs --script FILE (or --script - for standard input)");
  if (!headless && given("script")) return must("--script runs only with --headless");
  if (given("dump-on-exit")) {
    if (headless) return must("--dump-on-exit is for the window; a script prints the screen with dump");
    if (value("dump-on-exit").empty()) return must("--dump-on-exit needs the file to write");
  }
  return {};
}

}  // namespace

const std::span<const SettingSpec> kSettings{kTable};

const SettingSpec* find_setting(std::string_view name) {
  for (const SettingSpec& setting : kSettings)
    if (setting.name == name) return &setting;
  return nullptr;
}

platform::ErrorOr<Settings> resolve_settings(const SettingSources& sources) {
  TRY(check_combination(sources));
  Settings out;
  out.content_base = kDefaultBase;
  out.relay_base = kDefaultBase;
  const bool headless = sources.flags.contains("headless") || sources.flags.contains("screenshot");
  out.culture = headless ? "en-US" : env_culture(sources);
  out.screen = sources.default_screen;
  for (const SettingSpec& setting : kSettings) {
    if (setting.parse == nullptr) continue;
    const std::optional<Given> given = pick(sources, setting);
    if (!given) continue;
    if (auto read = setting.parse(given->value, out); !read)
      return Error::of(read.error().kind, "setting " + std::string(setting.name) + " (from " + given->from + ") " +
                                              read.error().message + "; got \"" + given->value + "\"");
  }
  out.headless = headless;
  return out;
}

}  // namespace shell
