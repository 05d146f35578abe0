#include "shell/window/link_opener.h"
#include "shell/window/window_main.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "screen/screen_loader.h"
#include "shell/app_session.h"
#include "shell/scenario_script.h"
#include "shell/screen_query.h"
#include "shell/shutdown_signals.h"
#include "shell/window/screenshot.h"
#include "shell/window/window_app.h"

namespace shell::window {

namespace {

// What a scenario's `dump` prints, then every entry with its text, shown or not: what a person
// typed stays in an entry after its panel has closed.
void write_dump(const std::string& path, platform::Runtime& runtime, std::ostream& err) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const platform::Scene& scene = runtime.scene();
  dump_screen(scene, out);
  out << "# entries\n";
  for (std::uint32_t i = 0; i < scene.slot_count(); ++i)
    if (scene.alive(i) && scene.at(i).kind == platform::ObjectKind::Entry)
      out << scene.at(i).name << ": " << quote_text(scene.at(i).text) << "\n";
  if (!out) err << "qzt-miner: cannot write the dump " << path << "\n";
}

}  // namespace

int run_window_app(const Settings& settings, const screen::ComponentCatalogue& catalogue, const AppServices& services,
                   std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  std::string why;
  if (!display_available(why)) {
    err << "qzt-miner: " << why << ".\n"
        << "Run the app headless instead: qzt-miner --headless --script FILE (see the README's scenario scripts).\n";
    return 2;
  }
  const auto culture = platform::text::Culture::named(settings.culture);
  if (!culture) {
    err << "qzt-miner: setting culture names no known culture: \"" << settings.culture << "\"\n";
    return 2;
  }
  auto source = screen::read_screen(settings.screen);
  if (!source) {
    err << "qzt-miner: " << source.error().text() << "\n";
    return 2;
  }
  // SIGINT and SIGTERM end the window in order; SDL must not put its own handlers over ours.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  ShutdownSignals signals;
  platform::Log log;
  log.add_sink(std::make_shared<platform::StderrSink>());
  if (!services.open_store)
    err << "qzt-miner: this build has no durable store; nothing will be kept after the window closes\n";
  auto opened = services.store_for(settings.store, log, WithoutStoreSetting::DefaultFile);
  if (!opened) {
    err << "qzt-miner: " << opened.error().message << "\n";
    return 2;
  }
  std::unique_ptr<platform::PrefStore> store = std::move(opened).value();
  platform::Random random = settings.seed ? platform::Random(*settings.seed) : platform::Random::from_system();

  platform::RuntimeConfig config;
  config.prefs = store.get();
  config.log = &log;
  config.random = &random;
  config.culture = *culture;
  config.clock = platform::ClockMode::System;
  config.start_local = platform::system_local_now();
  config.settings = app_settings(settings);
  config.open_link = [&log](const std::string& address) { window::open_in_browser(address, log); };
  auto started_app = AppSession::start(source.value(), std::move(config), catalogue, services);
  if (!started_app) {
    err << "qzt-miner: " << started_app.error().message << "\n";
    return 2;
  }
  std::unique_ptr<AppSession> app = std::move(started_app).value();

  WindowOptions options;
  options.fps = settings.fps;
  options.scale = static_cast<float>(settings.scale);
  options.started = started;
  options.report_stats = std::getenv("QZT_WINDOW_STATS") != nullptr;
  options.stop_requested = [&signals] { return signals.requested(); };
  std::string error;
  const WindowEnd end = run_window(app->runtime(), app->purchases(), options, error);
  if (end == WindowEnd::NoDisplay) {
    err << "qzt-miner: " << error << ".\n"
        << "Run the app headless instead: qzt-miner --headless --script FILE (see the README's scenario scripts).\n";
    return 2;
  }
  if (end == WindowEnd::Failed) {
    err << "qzt-miner: " << error << "\n";
    return 2;
  }
  // Every end but a failure is orderly: the store keeps what the app holds now.
  int status = 0;
  if (store->save() != platform::SaveResult::Saved) {
    err << "qzt-miner: the store could not be saved at the end\n";
    status = 1;
  }
  if (!settings.dump_on_exit.empty()) write_dump(settings.dump_on_exit, app->runtime(), err);
  return status;
}

void add_screenshot(const std::string& png_path, HeadlessOptions& options) {
  struct State {
    std::unique_ptr<Screenshot> shot;
  };
  auto state = std::make_shared<State>();
  options.on_start = [state](platform::Runtime& runtime, platform::PurchaseService* purchases) {
    state->shot = std::make_unique<Screenshot>(runtime, purchases);
  };
  options.on_teardown = [state] { state->shot.reset(); };
  options.at_end = [state, png_path](platform::Runtime&, std::ostream& err) {
    if (!state->shot) {
      err << "qzt-miner: --screenshot: the script never started the app\n";
      return 2;
    }
    const std::string error = state->shot->write(png_path);
    if (!error.empty()) {
      err << "qzt-miner: --screenshot: " << error << "\n";
      return 2;
    }
    return 0;
  };
}

}  // namespace shell::window
