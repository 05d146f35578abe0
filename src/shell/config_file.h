#pragma once
// The config file: $XDG_CONFIG_HOME/qzt-miner/config.toml (or ~/.config/...), one key per
// layered setting, e.g.
//
//     content-base = "https://content.example"
//     fps = 30
//     now = 2026-12-23T14:07:00

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/error_or.h"

namespace shell {

// Where the config file is, from XDG_CONFIG_HOME or HOME; nothing when neither is set.
std::optional<std::string> config_file_path(const char* xdg_config_home, const char* home);

using ConfigValues = std::map<std::string, std::string, std::less<>>;

// The values by setting name, as text. A missing file gives none; a file that cannot be read or
// parsed, an unknown key or a value of an unusable type is an error naming the file.
platform::ErrorOr<ConfigValues> read_config_file(const std::string& path);
// The same for a file's text.
platform::ErrorOr<ConfigValues> parse_config_text(std::string_view text, const std::string& name);

}  // namespace shell
