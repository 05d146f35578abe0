/*
 * Turns argv into a map of flags and an action, and writes the texts for help, version and usage
 * errors. Parsing and help both work from the settings' table, so an option added there is
 * accepted and listed without a change here. Nothing is printed and no value is judged:
 * parse_command_line only checks that an option exists and has a value exactly when it takes one.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "shell/app_version.h"

namespace shell {

namespace {

std::string help_head(const SettingSpec& option) {
  std::string head = option.name == "help" ? "-h, --" : "--";
  head += option.name;
  if (option.takes == Takes::Value) head += " VALUE";
  return head;
}

platform::Error usage(std::string message) {
  return platform::Error::of(platform::ErrorKind::Invalid, std::move(message));
}

}  // namespace

std::string help_text() {
  std::string out =
      "QZT Vantor Miner: rent remote miners of QZT, in a window or headless.\n"
      "Usage: qzt-miner [OPTIONS]\n\nOptions:\n";
  // The width is the longest head, found in a pass of its own. With a longest head of 20
  // characters, a head of 6 gets 20 + 2 - 6 = 16 spaces, and the subtraction cannot go below zero.
  std::size_t width = 0;
  for (const SettingSpec& option : kSettings) width = std::max(width, help_head(option).size());
  for (const SettingSpec& option : kSettings) {
    const std::string head = help_head(option);
    out += "  " + head + std::string(width + 2 - head.size(), ' ') + std::string(option.help) + '\n';
  }
  out +=
      "\nThese settings may also come from the environment, or from the config file\n"
      "$XDG_CONFIG_HOME/qzt-miner/config.toml under the option's name, in that order after the\n"
      "command line:\n";
  // Measured over the whole table, though only layered settings are printed below.
  width = 0;
  for (const SettingSpec& option : kSettings) width = std::max(width, option.env.size());
  for (const SettingSpec& option : kSettings)
    if (option.layered())
      out += "  " + std::string(option.env) + std::string(width + 2 - option.env.size(), ' ') + "--" +
             std::string(option.name) + '\n';
  return out;
}

std::string version_text() { return "qzt-miner " + std::string(app_version()) + "\n"; }

std::string usage_error_text(const platform::Error& error) {
  return "qzt-miner: " + error.message + "\nRun qzt-miner --help for the options.\n";
}

platform::ErrorOr<CommandLine> parse_command_line(int argc, const char* const* argv) {
  CommandLine out;
  bool help = false, version = false;
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h") {
      help = true;
      continue;
    }
    if (!arg.starts_with("--") || arg == "--")
      return usage("unexpected argument \"" + std::string(arg) + "\": every option starts with --");
    const std::size_t equals = arg.find('=');
    // For "--fps=30" equals is 5, so the name is the 3 characters from position 2. Only the first
    // equals sign splits, so a value may contain others.
    const std::string_view name = arg.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
    const SettingSpec* option = find_setting(name);
    if (option == nullptr) return usage("unknown option --" + std::string(name));
    // An optional tells "--fps=", which gives an empty value, from "--fps", which gives none and
    // looks to the next argument.
    std::optional<std::string> value;
    if (equals != std::string_view::npos) value = std::string(arg.substr(equals + 1));
    if (option->takes == Takes::Nothing) {
      if (value) return usage("--" + std::string(name) + " takes no value");
      // A flag without a value is stored as an empty text: its presence in the map is what counts.
      // Help and version set the action instead and stay out of the map.
      if (name == "help") help = true;
      else if (name == "version") version = true;
      else out.flags[std::string(name)] = "";
      continue;
    }
    // A single dash is no option here, so "--script -" works; a value that starts with two dashes
    // has to be joined with an equals sign.
    if (!value) {
      // The next argument is the value unless it is an option itself: `--fps --headless` lacks one.
      if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--"))
        return usage("--" + std::string(name) + " needs a value");
      value = argv[++i];
    }
    out.flags[std::string(name)] = *value;
  }
  // Decided after the loop, so a wrong option is reported even when --help came before it.
  if (help) out.action = CommandLine::Action::Help;
  else if (version) out.action = CommandLine::Action::Version;
  return out;
}

}  // namespace shell
