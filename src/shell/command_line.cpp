#include "shell/command_line.h"

#include <CLI/CLI.hpp>

#include <map>

namespace shell {

namespace {

struct FlagHelp {
  std::string_view name;
  std::string_view help;
};
constexpr FlagHelp kFlagHelp[] = {
    {"content-base", "origin of the content server (https://host[:port])"},
    {"relay-base", "origin of the notice relay (https://host[:port])"},
    {"store", "the preference store's database file (headless: in memory when not given)"},
    {"culture", "culture of number and date texts, e.g. en-US or de-DE"},
    {"ca-file", "file of extra trusted CA certificates (PEM)"},
    {"fps", "frame rate (headless: of virtual time)"},
    {"scale", "window scale"},
    {"seed", "seed of every random draw, for repeatable runs"},
    {"now", "local date and time at start, e.g. 2026-12-23T14:07:00"},
    {"screen", "the screen file"},
};

}  // namespace

int parse_command_line(int argc, const char* const* argv, CommandLine& out, std::ostream& out_stream,
                       std::ostream& err_stream) {
  CLI::App app{"QZT Vantor Miner: rent remote miners of QZT, in a window or headless."};
  app.name("qzt-miner");
  app.set_version_flag("--version", std::string("qzt-miner ") + QZT_VERSION);
  app.footer(
      "Every setting but --headless and --script may also come from an environment variable\n"
      "(QZT_CONTENT_BASE, QZT_RELAY_BASE, QZT_STORE, QZT_CULTURE, QZT_CA_FILE, QZT_FPS, QZT_SCALE,\n"
      "QZT_SEED, QZT_NOW, QZT_SCREEN) or from $XDG_CONFIG_HOME/qzt-miner/config.toml, in that order\n"
      "after the command line.");

  // A repeated option takes its last value, as in most command-line tools: a wrapper can give
  // a default and its caller override it.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  std::map<std::string, std::string> values;
  std::map<std::string, CLI::Option*> options;
  for (const FlagHelp& flag : kFlagHelp) {
    const std::string name(flag.name);
    options[name] = app.add_option("--" + name, values[name], std::string(flag.help));
  }
  bool headless = false;
  std::string script;
  app.add_flag("--headless", headless, "run without a window, driven by a scenario script");
  CLI::Option* script_option =
      app.add_option("--script", script, "the scenario script (headless), - for standard input");
  std::string screenshot, dump_on_exit;
  CLI::Option* screenshot_option =
      app.add_option("--screenshot", screenshot, "run the script headless, then draw the screen into this PNG file");
  CLI::Option* dump_option =
      app.add_option("--dump-on-exit", dump_on_exit, "window: write the shown objects to this file when the app ends");
  bool test_menu = false, verbose = false;
  app.add_flag("--purchase-test-menu", test_menu,
               "window: offer a menu in the store's dialog that fails a purchase on purpose, for testing");
  app.add_flag("--verbose", verbose, "window: print the log to standard error as well as to its file");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {  // --help or --version
      app.exit(e, out_stream, err_stream);
      return 0;
    }
    err_stream << "qzt-miner: " << e.what() << "\nRun qzt-miner --help for the options.\n";
    return 2;
  }
  for (const auto& [name, option] : options)
    if (option->count() > 0) out.flags.flags[name] = values[name];
  out.flags.headless = headless;
  if (script_option->count() > 0) out.flags.script = script;
  if (screenshot_option->count() > 0) out.flags.screenshot = screenshot;
  if (dump_option->count() > 0) out.flags.dump_on_exit = dump_on_exit;
  out.flags.purchase_test_menu = test_menu;
  out.flags.verbose = verbose;
  return -1;
}

}  // namespace shell
