#include "shell/window/window_main.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/store/shutdown_signals.h"
#include "platform/store/store_path.h"
#include "screen/screen_loader.h"
#include "shell/default_paths.h"
#include "shell/scenario_script.h"
#include "shell/screen_query.h"
#include "shell/window/fetch_watch.h"
#include "shell/window/screenshot.h"
#include "shell/window/window_app.h"

namespace shell::window {

namespace {

std::unique_ptr<platform::PrefStore> open_store(const Settings& settings, const AppServices& services,
                                                platform::Log& log, std::ostream& err) {
  if (!services.open_store) {
    err << "qzt-miner: this build has no durable store; nothing will be kept after the window closes\n";
    return std::make_unique<platform::MemoryPrefStore>();
  }
  const std::string path = settings.store.empty() ? platform::store::default_store_path() : settings.store;
  if (path.empty()) {
    err << "qzt-miner: setting store: no home folder is known; give --store PATH\n";
    return nullptr;
  }
  std::string error;
  if (!platform::store::make_parent_folders(path, error)) {
    err << "qzt-miner: setting store (" << path << "): " << error << "\n";
    return nullptr;
  }
  auto store = services.open_store(path, log, error);
  if (!store) err << "qzt-miner: setting store (" << path << ") cannot be opened: " << error << "\n";
  return store;
}

// A window started from the desktop has no terminal to read: a start it refuses is also said in
// a message box. A store in use means the app runs already.
void show_refusal(const std::string& message) {
  const bool running = message.find("in use by another running instance") != std::string::npos;
  const std::string title = running ? "QZT Vantor Miner is already running" : "QZT Vantor Miner cannot start";
  const std::string text = running ? "The app is open in another window: switch to it there. Only one app at a time "
                                     "can use the store.\n\n" + message
                                   : message;
  SDL_ShowSimpleMessageBox(running ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(),
                           nullptr);
}

// The window's log goes to $XDG_STATE_HOME/qzt-miner/window.log (the run before kept as
// window.log.1), not to a terminal that a desktop start does not have; --verbose prints it too.
// Without a state folder it goes to standard error, so nothing is lost.
void add_log_sinks(platform::Log& log, bool verbose, std::ostream& err) {
  bool to_file = false;
  if (const std::string folder = default_state_folder(); !folder.empty()) {
    const std::string path = folder + "/window.log";
    std::string error;
    if (platform::store::make_parent_folders(path, error)) {
      std::rename(path.c_str(), (path + ".1").c_str());  // fails only when there is no log yet
      auto sink = std::make_shared<platform::FileSink>(path);
      if (sink->ok()) {
        log.add_sink(sink);
        to_file = true;
      }
    }
    if (!to_file) err << "qzt-miner: cannot write the log " << path << (error.empty() ? "" : ": " + error) << "\n";
  }
  if (verbose || !to_file) log.add_sink(std::make_shared<platform::StderrSink>());
}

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
  platform::ShutdownSignals signals;
  platform::Log log;
  add_log_sinks(log, settings.verbose, err);
  std::ostringstream store_error;
  std::unique_ptr<platform::PrefStore> store = open_store(settings, services, log, store_error);
  err << store_error.str();
  if (!store) {
    std::string message = store_error.str();
    if (message.starts_with("qzt-miner: ")) message.erase(0, 11);
    show_refusal(message);
    return 2;
  }
  std::unique_ptr<platform::HttpClient> inner = services.make_http ? services.make_http() : nullptr;
  if (!inner) inner = std::make_unique<platform::OfflineHttpClient>();
  auto http = std::make_unique<FetchWatch>(std::move(inner));
  platform::Random random = settings.seed ? platform::Random(*settings.seed) : platform::Random::from_system();

  platform::RuntimeConfig config;
  config.prefs = store.get();
  config.log = &log;
  config.http = http.get();
  config.random = &random;
  config.culture = *culture;
  config.clock = platform::ClockMode::System;
  config.start_local = platform::system_local_now();
  config.settings["content-base"] = settings.content_base;
  config.settings["relay-base"] = settings.relay_base;
  if (source->width > 0) config.screen_width = source->width;
  if (source->height > 0) config.screen_height = source->height;
  auto runtime = std::make_unique<platform::Runtime>(std::move(config));
  auto loaded = screen::build_screen(source.value(), catalogue, *runtime);
  if (!loaded) {
    err << "qzt-miner: " << loaded.error().text() << "\n";
    return 2;
  }
  std::unique_ptr<platform::PurchaseService> purchases =
      services.make_purchases ? services.make_purchases(*runtime, loaded.value()) : nullptr;

  WindowOptions options;
  options.fps = settings.fps;
  options.scale = static_cast<float>(settings.scale);
  options.started = started;
  options.report_stats = std::getenv("QZT_WINDOW_STATS") != nullptr;
  options.purchase_test_menu = settings.purchase_test_menu;
  options.take_notice = [watch = http.get()] { return watch->take_notice(); };
  options.stop_requested = [&signals] { return signals.requested(); };
  std::string error;
  const WindowEnd end = run_window(*runtime, purchases.get(), options, error);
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
  if (!settings.dump_on_exit.empty()) write_dump(settings.dump_on_exit, *runtime, err);
  purchases.reset();  // it posts into the runtime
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
