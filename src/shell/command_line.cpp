/*
 * Turns argv into flags, with one table of options behind both the parsing and the help text. The
 * parser looks each name up in the table, sets switches on the spot and hands values to `take` as
 * plain text, without checking that they are numbers or addresses. Help and version are only noted
 * on the way and answered after the last argument, so a usage error anywhere wins over them.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace shell {

namespace {

enum class Takes { Value, Nothing };

struct OptionSpec {
  // Without the leading dashes, since the parser strips them before the lookup.
  std::string_view name;
  Takes takes;
  std::string_view help;
};

// In the order --help lists them.
constexpr OptionSpec kOptions[] = {
    {"help", Takes::Nothing, "print this help and exit"},
    {"version", Takes::Nothing, "print the version and exit"},
    {"content-base", Takes::Value, "origin of the content server (https://host[:port])"},
    {"relay-base", Takes::Value, "origin of the notice relay (https://host[:port])"},
    {"store", Takes::Value, "the preference store's database file (headless: in memory when not given)"},
    {"culture", Takes::Value, "culture of number and date texts, e.g. en-US or de-DE"},
    {"ca-file", Takes::Value, "file of extra trusted CA certificates (PEM)"},
    {"fps", Takes::Value, "frame rate (headless: of virtual time)"},
    {"scale", Takes::Value, "window scale"},
    {"seed", Takes::Value, "seed of every random draw, for repeatable runs"},
    {"now", Takes::Value, "local date and time at start, e.g. 2026-12-23T14:07:00"},
    {"screen", Takes::Value, "the screen file"},
    {"headless", Takes::Nothing, "run without a window, driven by a scenario script"},
    {"script", Takes::Value, "the scenario script (headless), - for standard input"},
    {"screenshot", Takes::Value, "run the script headless, then draw the screen into this PNG file"},
    {"dump-on-exit", Takes::Value, "window: write the shown objects to this file when the app ends"},
    {"purchase-test-menu", Takes::Nothing,
     "window: offer a menu in the store's dialog that fails a purchase on purpose, for testing"},
    {"verbose", Takes::Nothing, "window: print the log to standard error as well as to its file"},
};

// Matches whole names only, so an abbreviation such as --cult is unknown. The result points into
// the static table, or is null.
const OptionSpec* find_option(std::string_view name) {
  for (const OptionSpec& option : kOptions)
    if (option.name == name) return &option;
  return nullptr;
}

std::string help_head(const OptionSpec& option) {
  // Help is the one option with a short form; the parser handles -h apart from the table.
  std::string head = option.name == "help" ? "-h, --" : "--";
  head += option.name;
  if (option.takes == Takes::Value) head += " VALUE";
  return head;
}

void print_help(TextOut& out) {
  out << "QZT Vantor Miner: rent remote miners of QZT, in a window or headless.\n"
         "Usage: qzt-miner [OPTIONS]\n\nOptions:\n";
  std::size_t width = 0;
  // A first pass finds the widest head, so that the help texts line up. The widest is 20
  // characters, so `--fps VALUE`, with 11, is followed by 11 spaces and the widest by 2.
  for (const OptionSpec& option : kOptions) width = std::max(width, help_head(option).size());
  for (const OptionSpec& option : kOptions) {
    const std::string head = help_head(option);
    out << "  " << head << std::string(width + 2 - head.size(), ' ') << option.help << '\n';
  }
  out << "\nEvery setting but --headless and --script may also come from an environment variable\n"
         "(QZT_CONTENT_BASE, QZT_RELAY_BASE, QZT_STORE, QZT_CULTURE, QZT_CA_FILE, QZT_FPS, QZT_SCALE,\n"
         "QZT_SEED, QZT_NOW, QZT_SCREEN) or from $XDG_CONFIG_HOME/qzt-miner/config.toml, in that order\n"
         "after the command line.\n";
}

// Returns the exit status itself, so the parser can report and leave in one statement.
int usage_error(TextOut& err, const std::string& message) {
  err << "qzt-miner: " << message << "\nRun qzt-miner --help for the options.\n";
  return 2;
}

// Puts one option's value where resolve_settings looks for it.
void take(CommandLine& out, std::string_view name, const std::string& value) {
  // These three options have fields of their own; the rest share the map, keyed by name.
  if (name == "script") {
    out.flags.script = value;
  } else if (name == "screenshot") {
    out.flags.screenshot = value;
  } else if (name == "dump-on-exit") {
    out.flags.dump_on_exit = value;
  } else {
    // Assignment through [] replaces an earlier value, which is what makes the last one win;
    // insert would keep the first.
    out.flags.flags[std::string(name)] = value;
  }
}

}  // namespace

// `out` is filled while the arguments are read, so after a usage error it may already hold the
// flags that came before the bad one.
int parse_command_line(int argc, const char* const* argv, CommandLine& out, TextOut& out_text, TextOut& err_text) {
  bool help = false, version = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h") {
      help = true;
      continue;
    }
    // A bare -- is refused too; it does not end the options here.
    if (!arg.starts_with("--") || arg == "--")
      return usage_error(err_text, "unexpected argument \"" + std::string(arg) + "\": every option starts with --");
    const std::size_t equals = arg.find('=');
    // In --fps=30 the sign is at 5, so the name is the 3 characters from 2, and the value starts
    // at 6.
    const std::string_view name = arg.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
    const OptionSpec* option = find_option(name);
    if (option == nullptr) return usage_error(err_text, "unknown option --" + std::string(name));
    // Optional, so that `--store=`, which gives an empty value, differs from `--store`, which
    // gives none.
    std::optional<std::string> value;
    if (equals != std::string_view::npos) value = std::string(arg.substr(equals + 1));
    if (option->takes == Takes::Nothing) {
      // Refused rather than ignored, or --headless=no would switch headless on.
      if (value) return usage_error(err_text, "--" + std::string(name) + " takes no value");
      if (name == "help") help = true;
      if (name == "version") version = true;
      if (name == "headless") out.flags.headless = true;
      if (name == "purchase-test-menu") out.flags.purchase_test_menu = true;
      if (name == "verbose") out.flags.verbose = true;
      continue;
    }
    if (!value) {
      // The next argument is the value unless it is an option itself: `--fps --headless` lacks one.
      if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--"))
        return usage_error(err_text, "--" + std::string(name) + " needs a value");
      // Moves past the value so that it is not read as an argument of its own. A lone - gets here,
      // as it does not start with --, which lets `--script -` work.
      value = argv[++i];
    }
    take(out, name, *value);
  }
  // Help goes first, so it wins when both were asked for.
  if (help) {
    print_help(out_text);
    return 0;
  }
  if (version) {
    out_text << "qzt-miner " << QZT_VERSION << '\n';
    return 0;
  }
  return -1;
}

}  // namespace shell
