/*
 * Finds the config file and turns its TOML into a map from setting name to text. read_config_file
 * loads the file and hands the text to parse_config_text, which can also be called alone. Each
 * typed value is written back as text, in the same kind of map that the command line's flags use.
 * The first bad key or value ends the parse with an error, so a caller never gets half of a file's
 * settings.
 */
#include "shell/config_file.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>

#include <toml++/toml.h>

#include "platform/bounded_file.h"
#include "platform/path_text.h"
#include "shell/settings.h"

namespace shell {

namespace {

std::string padded(int n, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, n);
  return buf;
}
std::string two(int n) { return padded(n, 2); }

}  // namespace

std::optional<std::string> config_file_path(const char* xdg_config_home, const char* home) {
  // An XDG_CONFIG_HOME that is not absolute is to be ignored.
  if (xdg_config_home != nullptr && *xdg_config_home == '/')
    return platform::join_path(xdg_config_home, "qzt-miner/config.toml");
  // An empty HOME counts as unset; otherwise the path would not lie under any home folder.
  if (home != nullptr && *home != '\0') return platform::join_path(home, ".config/qzt-miner/config.toml");
  return std::nullopt;
}

platform::ErrorOr<ConfigValues> read_config_file(const std::string& path) {
  struct stat st {};
  // When stat fails the file counts as absent and gives no values, since having no config file is
  // normal. Once stat succeeds, a failed read is an error.
  if (::stat(path.c_str(), &st) != 0) return ConfigValues{};
  const platform::ErrorOr<std::string> text = platform::read_bounded_file(path);
  if (!text)
    return platform::Error::of(text.error().kind, "cannot read the config file " + path + ": " + text.error().message);
  return parse_config_text(text.value(), path);
}

platform::ErrorOr<ConfigValues> parse_config_text(std::string_view text, const std::string& name) {
  toml::table table;
  try {
    // toml++ reports a syntax error by throwing; it is caught here and becomes an error value in
    // the form "name:line:column: description".
    table = toml::parse(text, name);
  } catch (const toml::parse_error& e) {
    return platform::Error::of(platform::ErrorKind::Invalid, name + ":" + std::to_string(e.source().begin.line) + ":" +
                                                                 std::to_string(e.source().begin.column) + ": " +
                                                                 std::string(e.description()));
  }
  ConfigValues values;
  for (auto&& [key, node] : table) {
    const std::string k(key.str());
    const SettingSpec* setting = find_setting(k);
    // A known option that is not layered is refused like an unknown key, as it cannot be set from
    // the file.
    if (setting == nullptr || !setting->layered())
      return platform::Error::of(platform::ErrorKind::Invalid, name + ": unknown setting \"" + k + "\"");
    // TOML values are typed, so `fps = 30` arrives as an integer and `fps = "30"` as a string;
    // both end as the text "30". Booleans, arrays, tables and a date or time alone match no branch
    // and reach the error at the end.
    if (const auto* s = node.as_string()) {
      values[k] = s->get();
    } else if (const auto* i = node.as_integer()) {
      values[k] = std::to_string(i->get());
    } else if (const auto* f = node.as_floating_point()) {
      char buf[32];
      // to_chars writes the shortest text that reads back as the same number, whatever the locale:
      // 29.5 gives "29.5". It adds no terminating zero, so the string is built from the range up
      // to end.
      const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f->get());
      values[k] = ec == std::errc() ? std::string(buf, end) : std::string("nan");
    } else if (const auto* dt = node.as_date_time()) {
      const toml::date_time& t = dt->get();
      if (t.offset)
        return platform::Error::of(platform::ErrorKind::Invalid,
                                   name + ": " + k + " is local time and takes no offset");
      // Padding gives each part a fixed width, so 7 minutes past 14 becomes "14:07:00" and not
      // "14:7:0".
      values[k] = padded(t.date.year, 4) + "-" + two(t.date.month) + "-" + two(t.date.day) + "T" + two(t.time.hour) +
                  ":" + two(t.time.minute) + ":" + two(t.time.second);
    } else {
      return platform::Error::of(platform::ErrorKind::Invalid, name + ": " + k + " must be a string or a number");
    }
  }
  return values;
}

}  // namespace shell
