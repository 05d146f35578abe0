#include "shell/shell_main.h"

#include <cstdio>
#include <cstdlib>

#include "shell/command_line.h"
#include "shell/config_file.h"
#include "shell/default_paths.h"
#include "shell/headless_runner.h"
#include "shell/text_out.h"

namespace shell {

int shell_main(int argc, const char* const* argv, const ShellParts& parts) {
  const auto command_line = parse_command_line(argc, argv);
  if (!command_line) {
    standard_error() << usage_error_text(command_line.error());
    return 2;
  }
  if (command_line->action != CommandLine::Action::Run) {
    standard_output() << (command_line->action == CommandLine::Action::Help ? help_text() : version_text());
    return 0;
  }

  SettingSources sources;
  sources.flags = command_line->flags;
  for (const SettingSpec& setting : kSettings)
    if (setting.layered())
      if (const char* value = std::getenv(std::string(setting.env).c_str()))
        sources.env[std::string(setting.env)] = value;
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
    if (const char* value = std::getenv(variable)) sources.env[variable] = value;
  if (const auto path = config_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))) {
    auto values = read_config_file(*path);
    if (!values) {
      const platform::Error& error = values.error();
      standard_error() << "qzt-miner: " << error.message << "\n";
      return 2;
    }
    sources.file = std::move(values).value();
    sources.file_name = *path;
  }
  sources.default_screen = parts.default_screen.empty() ? default_screen_path() : parts.default_screen;

  auto resolved = resolve_settings(sources);
  if (!resolved) {
    standard_error() << "qzt-miner: " << resolved.error().message << "\n";
    return 2;
  }
  const Settings& settings = resolved.value();
  const AppServices services = parts.services ? parts.services(settings) : AppServices{};
  if (settings.headless) {
    HeadlessOptions options = HeadlessOptions::from(settings);
    if (!settings.screenshot.empty()) {
      if (!parts.screenshot) {
        standard_error() << "qzt-miner: --screenshot: the window front end is not built in this binary\n";
        return 2;
      }
      parts.screenshot(settings.screenshot, options);
    }
    return run_headless(options, *parts.catalogue, services, {stdin, standard_output(), standard_error()});
  }
  if (!parts.window) {
    standard_error() << "qzt-miner: the window front end is not built in this binary; "
                        "run headless with --headless --script FILE\n";
    return 2;
  }
  return parts.window(settings, *parts.catalogue, services, standard_error());
}

}  // namespace shell
