#include "shell/window/window_main.h"
#include "shell/window/link_opener.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/folders.h"
#include "screen/screen_loader.h"
#include "shell/app_session.h"
#include "shell/default_paths.h"
#include "shell/dump_signal.h"
#include "shell/scenario_script.h"
#include "shell/screen_query.h"
#include "shell/shutdown_signals.h"
#include "shell/window/fetch_watch.h"
#include "shell/window/raise_request.h"
#include "shell/window/screenshot.h"
#include "shell/window/window_app.h"

namespace shell::window {

namespace {

// A window started from the desktop has no terminal to read: a start it refuses is also said in
// a message box (a store in use whose window did not answer means the app runs already, in a
// window of an older version or headless).
void show_refusal(const platform::Error& refusal) {
  const std::string& message = refusal.message;
  const bool running = refusal.is(platform::ErrorKind::InUse);
  const std::string title = running ? "QZT Vantor Miner is already running" : "QZT Vantor Miner cannot start";
  const std::string text = running ? "The app is open in another window: switch to it there. Only one app at a time "
                                     "can use the store.\n\n" +
                                         message
                                   : message;
  // With the video subsystem up SDL draws the box itself; without it, it needs zenity.
  const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (SDL_ShowSimpleMessageBox(running ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(),
                               nullptr) != 0)
    std::fprintf(stderr, "qzt-miner: no message box: %s\n", SDL_GetError());
  if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The window's log goes to $XDG_STATE_HOME/qzt-miner/window.log (the run before kept as
// window.log.1), not to a terminal that a desktop start does not have; --verbose prints it too.
// Without a state folder it goes to standard error, so nothing is lost.
void add_log_sinks(platform::Log& log, bool verbose, TextOut& err) {
  bool to_file = false;
  if (const std::string folder = default_state_folder(); !folder.empty()) {
    const std::string path = folder + "/window.log";
    const platform::ErrorOr<void> made = platform::make_parent_folders(path);
    std::string error = made ? std::string() : made.error().message;
    if (made) {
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
// Written beside the file and renamed over it, so that a script reading it while the window runs
// never sees half a dump.
void write_dump(const std::string& path, platform::Runtime& runtime, TextOut& err) {
  const std::string part = path + ".part";
  std::FILE* file = std::fopen(part.c_str(), "wb");
  bool written = false;
  if (file != nullptr) {
    FileTextOut out(file);
    const platform::Scene& scene = runtime.scene();
    dump_screen(scene, out);
    out << "# entries\n";
    for (std::uint32_t i = 0; i < scene.slot_count(); ++i)
      if (scene.alive(i) && scene.at(i).kind == platform::ObjectKind::Entry)
        out << scene.at(i).name << ": " << quote_text(scene.at(i).text) << "\n";
    out.flush();
    written = out.ok();
    written = std::fclose(file) == 0 && written;
    written = written && std::rename(part.c_str(), path.c_str()) == 0;
    if (!written) std::remove(part.c_str());
  }
  if (!written) err << "qzt-miner: cannot write the dump " << path << "\n";
}

}  // namespace

int run_window_app(const Settings& settings, const screen::ComponentCatalogue& catalogue, const AppServices& services,
                   TextOut& err) {
  const auto started = std::chrono::steady_clock::now();
  if (const auto display = display_available(); !display) {
    err << "qzt-miner: " << display.error().message << ".\n"
        << "Run the app headless instead: qzt-miner --headless --script FILE (see the README's scenario scripts).\n";
    return 2;
  }
  if (const auto culture = settings_culture(settings); !culture) {
    err << "qzt-miner: " << culture.error().message << "\n";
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
  // With a dump file named, SIGUSR1 writes it at once too.
  std::optional<DumpSignal> dump_signal;
  if (!settings.dump_on_exit.empty()) dump_signal.emplace();
  platform::Log log;
  add_log_sinks(log, settings.verbose, err);
  if (!services.open_store)
    err << "qzt-miner: this build has no durable store; nothing will be kept after the window closes\n";
  auto opened = services.store_for(settings.store, log, WithoutStoreSetting::DefaultFile);
  const std::string store_path = settings.store.empty() ? default_store_path() : settings.store;
  if (!opened) {
    err << "qzt-miner: " << opened.error().message << "\n";
    if (opened.error().is(platform::ErrorKind::InUse) && ask_running_window_to_raise(store_path))
      err << "qzt-miner: the app runs already; its window was brought to the front\n";
    else show_refusal(opened.error());
    return 2;
  }
  std::unique_ptr<platform::PrefStore> store = std::move(opened).value();
  RaiseListener raise_listener(store_path);  // now that this app holds the store
  platform::Random random = settings.seed ? platform::Random(*settings.seed) : platform::Random::from_system();

  AppStart start;
  start.prefs = store.get();
  start.log = &log;
  start.random = &random;
  start.clock = platform::ClockMode::System;
  AppServices windowed = services;
  // A link opens in the desktop's browser (at the content server in use: AppSession sees to
  // that); one that cannot be opened says so in the window.
  std::optional<window::Notice> link_failed;
  windowed.open_link = [&log, &link_failed](const std::string& address) {
    if (auto shown = window::open_in_browser(address, log); !shown)
      link_failed = window::link_notice(address, shown.error());
  };
  // The documents' fetches are watched, so the window can say why they did not load.
  FetchWatch* watch = nullptr;
  windowed.decorate_http = [&watch](std::unique_ptr<platform::HttpClient> inner) {
    auto client = std::make_unique<FetchWatch>(std::move(inner));
    watch = client.get();
    return std::unique_ptr<platform::HttpClient>(std::move(client));
  };
  auto started_app = AppSession::start(source.value(), start, settings, catalogue, windowed);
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
  options.purchase_test_menu = settings.purchase_test_menu;
  options.take_notice = [watch, &link_failed]() -> std::optional<window::Notice> {
    if (link_failed) return std::exchange(link_failed, std::nullopt);
    return watch->take_notice();
  };
  options.raise_requested = [&raise_listener] { return raise_listener.take_request(); };
  options.stop_requested = [&signals] { return signals.requested(); };
  if (dump_signal)
    options.after_frame = [&dump_signal, &settings, &app, &err] {
      if (dump_signal->take()) write_dump(settings.dump_on_exit, app->runtime(), err);
    };
  const auto end = run_window(app->runtime(), app->purchases(), options);
  if (!end) {
    const platform::Error& failure = end.error();
    if (failure.is(platform::ErrorKind::Unavailable)) {
      err << "qzt-miner: " << failure.message << ".\n"
          << "Run the app headless instead: qzt-miner --headless --script FILE (see the README's scenario scripts).\n";
    } else {
      err << "qzt-miner: " << failure.message << "\n";
    }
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
  options.at_end = [state, png_path](platform::Runtime&, TextOut& err) {
    if (!state->shot) {
      err << "qzt-miner: --screenshot: the script never started the app\n";
      return 2;
    }
    if (auto written = state->shot->write(png_path); !written) {
      err << "qzt-miner: --screenshot: " << written.error().message << "\n";
      return 2;
    }
    return 0;
  };
}

}  // namespace shell::window
