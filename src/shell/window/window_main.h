#pragma once
// The window front end of qzt-miner, and its screenshot mode for headless runs.

#include <string>

#include "screen/component_catalogue.h"
#include "shell/app_services.h"
#include "shell/headless_runner.h"
#include "shell/settings.h"
#include "shell/text_out.h"

namespace shell::window {

// Builds the app on the durable store, opens the window and runs it until the app quits, the
// window is closed or SIGINT/SIGTERM arrives; each ends in order: the store is saved.
// Without a display it says so, names the headless mode, and gives 2.
int run_window_app(const Settings& settings, const screen::ComponentCatalogue& catalogue, const AppServices& services,
                   TextOut& err);

// Makes a headless run end by drawing the screen into `png_path` (the last start of the app,
// with the store's dialog open if the script tapped a purchase button).
void add_screenshot(const std::string& png_path, HeadlessOptions& options);

}  // namespace shell::window
