#include "shell/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "platform/bounded_file.h"
#include "platform/text/culture.h"
#include "shell/base_address.h"
#include "shell/local_time_text.h"

namespace shell {

namespace {

struct Bad {
  std::string message;
};

// A setting's value and where it came from.
struct Given {
  std::string value;
  std::string from;  // "--fps", "QZT_FPS", "fps in FILE"
};

std::optional<Given> pick(const SettingSources& s, const SettingName& setting) {
  if (auto it = s.flags.find(setting.name); it != s.flags.end())
    return Given{it->second, "--" + std::string(setting.name)};
  if (auto it = s.env.find(setting.env); it != s.env.end() && !it->second.empty())
    return Given{it->second, std::string(setting.env)};
  if (auto it = s.file.find(setting.name); it != s.file.end())
    return Given{it->second, std::string(setting.name) + " in " + s.file_name};
  return std::nullopt;
}

[[noreturn]] void bad(std::string_view name, const Given& given, const std::string& what) {
  throw Bad{"setting " + std::string(name) + " (from " + given.from + ") " + what + "; got \"" + given.value + "\""};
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

std::string env_culture(const SettingSources& s) {
  // As POSIX: the first of these that is set decides.
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const auto it = s.env.find(variable);
    if (it == s.env.end() || it->second.empty()) continue;
    return platform::text::Culture::named(it->second) ? it->second : "en-US";
  }
  return "en-US";
}

Settings resolve(const SettingSources& s) {
  Settings out;
  out.headless = s.headless;
  if (s.script) out.script = *s.script;
  if (s.screenshot) {
    // A screenshot is a headless run that ends by drawing the screen.
    if (!s.script) throw Bad{"--screenshot needs --script FILE (the scenario to run before the picture)"};
    if (s.screenshot->empty()) throw Bad{"--screenshot needs the PNG file to write"};
    out.screenshot = *s.screenshot;
    out.headless = true;
  }
  if (out.headless && !s.script) throw Bad{"--headless needs --script FILE (or --script - for standard input)"};
  if (!out.headless && s.script) throw Bad{"--script runs only with --headless"};
  if (s.dump_on_exit) {
    if (out.headless) throw Bad{"--dump-on-exit is for the window; a script prints the screen with dump"};
    if (s.dump_on_exit->empty()) throw Bad{"--dump-on-exit needs the file to write"};
    out.dump_on_exit = *s.dump_on_exit;
  }

  out.purchase_test_menu = s.purchase_test_menu;
  out.verbose = s.verbose;
  out.content_base = kDefaultBase;
  out.relay_base = kDefaultBase;
  out.culture = out.headless ? "en-US" : env_culture(s);
  out.screen = s.default_screen;

  for (const SettingName& setting : kLayeredSettings) {
    const std::optional<Given> given = pick(s, setting);
    if (!given) continue;
    const std::string_view name = setting.name;
    const std::string& v = given->value;
    if (name == "content-base" || name == "relay-base") {
      if (auto checked = check_base_address(v); !checked) bad(name, *given, checked.error().message);
      (name == "content-base" ? out.content_base : out.relay_base) = v;
    } else if (name == "store") {
      out.store = v;
    } else if (name == "culture") {
      if (!well_formed_language_tag(v)) bad(name, *given, "is not a well-formed language tag (such as en-US or de-DE)");
      if (!platform::text::Culture::named(v)) bad(name, *given, "names no known culture (try en-US or de-DE)");
      out.culture = v;
    } else if (name == "ca-file") {
      const platform::ErrorOr<std::string> text =
          v.empty() ? platform::ErrorOr<std::string>(platform::Error{}) : platform::read_bounded_file(v);
      const std::string why = text ? std::string() : text.error().message;
      if (!text) bad(name, *given, "must be a readable file of certificates" + (why.empty() ? "" : ": " + why));
      // What the HTTP client will load: without a certificate in it, it would refuse to start.
      if (text->find("-----BEGIN CERTIFICATE-----") == std::string::npos)
        bad(name, *given, "holds no PEM certificate (a \"-----BEGIN CERTIFICATE-----\" block)");
      out.ca_file = v;
    } else if (name == "fps") {
      int fps = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), fps);
      if (ec != std::errc() || end != v.data() + v.size() || fps < 1 || fps > 1000)
        bad(name, *given, "must be a whole number of frames per second from 1 to 1000");
      out.fps = fps;
    } else if (name == "scale") {
      double scale = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), scale);
      if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(scale) || scale <= 0 || scale > 8)
        bad(name, *given, "must be a number above 0 and at most 8");
      out.scale = scale;
    } else if (name == "seed") {
      std::uint64_t seed = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (ec != std::errc() || end != v.data() + v.size() || v.empty())
        bad(name, *given, "must be a whole number from 0 to 18446744073709551615");
      out.seed = seed;
    } else if (name == "now") {
      out.now = parse_local_date_time(v);
      if (!out.now) bad(name, *given, "must be a local ISO date and time such as 2026-12-23T14:07:00");
    } else if (name == "screen") {
      if (v.empty()) bad(name, *given, "must name a screen file");
      out.screen = v;
    }
  }
  return out;
}

}  // namespace

platform::ErrorOr<Settings, SettingsError> resolve_settings(const SettingSources& sources) {
  try {
    return resolve(sources);
  } catch (const Bad& b) {
    return SettingsError{b.message};
  }
}

}  // namespace shell
