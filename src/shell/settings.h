#pragma once
// The settings of qzt-miner and how their sources are layered: command-line flag, then
// environment variable, then the config file, then the default.
//
// resolve_settings() is pure but for reading the CA file to see that it can be read: the caller
// gathers the flags, the environment and the config file's values and passes them in.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/error_or.h"

namespace shell {

inline constexpr std::string_view kDefaultBase = "https://127.0.0.1:8443";

struct Settings {
  std::string content_base;       // the content server's origin
  std::string relay_base;         // the notice relay's origin
  std::string store;              // the store's file; empty: none given
  std::string culture = "en-US";  // a culture name that platform::text::Culture::named knows
  std::string ca_file;            // extra trusted certificates; empty: the system's
  int fps = 60;
  double scale = 1;
  std::optional<std::uint64_t> seed;
  std::optional<platform::LocalDateTime> now;  // empty: the system's local time
  bool headless = false;
  std::string script = "-";         // headless: the scenario script, "-" for standard input
  std::string screen;               // the main screen file
  std::string screenshot;           // headless: draw the screen into this PNG when the script ends
  std::string dump_on_exit;         // window: write the shown objects to this file at the end
  bool purchase_test_menu = false;  // window: the store's dialog offers failing a purchase
  bool verbose = false;             // window: the log goes to standard error too
};

// One setting, as every source gives it: the command line's option, the environment variable
// and the config file's key, what --help says of it and how its value is read. kSettings is the
// one list of them; the command line, --help, the environment, the config file and
// resolve_settings all follow it.
enum class Takes { Value, Nothing };
struct SettingSpec {
  std::string_view name;  // the option without "--", and the config file's key when it has `env`
  std::string_view env;   // the environment variable; empty: the command line only
  Takes takes;
  std::string_view help;
  // Reads the value given into `out`; the error says what the value must be ("must be a ...").
  // Null for the command line's own options (--help, --version), which are no setting.
  platform::ErrorOr<void> (*parse)(const std::string& value, Settings& out);

  // May it come from the environment and the config file, after the command line?
  bool layered() const { return !env.empty(); }
};

// In the order --help lists them.
extern const std::span<const SettingSpec> kSettings;
// The setting of that name, or null.
const SettingSpec* find_setting(std::string_view name);

struct SettingSources {
  // Every option the command line gave, by name, as given (an option that takes no value: "").
  std::map<std::string, std::string, std::less<>> flags;
  std::map<std::string, std::string, std::less<>> env;   // variable -> value; empty values count as unset
  std::map<std::string, std::string, std::less<>> file;  // by setting name, from the config file
  std::string file_name;                                 // the config file, for messages
  std::string default_screen;                            // share/qzt-miner/screen.json beside the program's bin folder
};

// The settings of these sources, or the error that names the setting, where its value came from
// and what is wrong with it.
platform::ErrorOr<Settings> resolve_settings(const SettingSources& sources);

}  // namespace shell
