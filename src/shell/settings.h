#pragma once
// The settings of qzt-miner and how their sources are layered: command-line flag, then
// environment variable, then the config file, then the default.
//
// resolve_settings() is pure but for reading the CA file to see that it can be read: the caller
// gathers the flags, the environment and the config file's values and passes them in.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// One setting that the environment and the config file may give.
struct SettingName {
  std::string_view name;  // the flag without "--" and the config file's key
  std::string_view env;   // the environment variable
};
inline constexpr SettingName kLayeredSettings[] = {
    {"content-base", "QZT_CONTENT_BASE"},
    {"relay-base", "QZT_RELAY_BASE"},
    {"store", "QZT_STORE"},
    {"culture", "QZT_CULTURE"},
    {"ca-file", "QZT_CA_FILE"},
    {"fps", "QZT_FPS"},
    {"scale", "QZT_SCALE"},
    {"seed", "QZT_SEED"},
    {"now", "QZT_NOW"},
    {"screen", "QZT_SCREEN"},
};

struct SettingSources {
  std::map<std::string, std::string, std::less<>> flags;  // by setting name, as given
  std::map<std::string, std::string, std::less<>> env;    // variable -> value; empty values count as unset
  std::map<std::string, std::string, std::less<>> file;   // by setting name, from the config file
  std::string file_name;                                  // the config file, for messages
  bool headless = false;
  std::optional<std::string> script;
  std::optional<std::string> screenshot;
  std::optional<std::string> dump_on_exit;
  bool purchase_test_menu = false;
  bool verbose = false;
  std::string default_screen;  // share/qzt-miner/screen.json beside the program's bin folder
};

struct SettingsError {
  std::string message;  // names the setting, where its value came from and what is wrong
};

platform::ErrorOr<Settings, SettingsError> resolve_settings(const SettingSources& sources);

}  // namespace shell
