#pragma once
// One life of the app, assembled in one place for every front end and tool: the runtime's
// configuration from the settings, an HTTP client from the services (else the offline one,
// behind the services' decorator), the runtime, the screen built into it, and the purchase
// service over the screen's catalogue. The headless runner, the window, the page, the
// benchmarks and the fuzz target all start the app here, so they cannot drift apart.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/error_or.h"
#include "platform/http.h"
#include "platform/purchasing.h"
#include "platform/runtime.h"
#include "platform/text/culture.h"
#include "screen/component_catalogue.h"
#include "screen/screen_loader.h"
#include "screen/screen_source.h"
#include "shell/app_services.h"
#include "shell/settings.h"

namespace shell {

// What a front end gives one start of the app besides its settings; everything pointed to must
// outlive the session.
struct AppStart {
  platform::PrefStore* prefs = nullptr;
  platform::Log* log = nullptr;
  platform::Random* random = nullptr;
  // System: the local date and time is the system's. Virtual: the settings' `now` (else the
  // system's local time at the start) moved on by `virtual_seconds` of the frame time.
  platform::ClockMode clock = platform::ClockMode::Virtual;
  // The whole seconds the virtual clock has gone on at a frame time; it must give the same for
  // the same frame time. Not set: the frame time's whole seconds.
  std::function<std::int64_t(platform::TimeNs frame_time)> virtual_seconds;
};

class AppSession {
 public:
  // Builds `source` into a new runtime for `settings` (its culture, its app settings, its `now`)
  // and the screen's size when the file gives one. The error names the unknown culture, the
  // client that could not be made, or the screen file and the place that stopped the load.
  static platform::ErrorOr<std::unique_ptr<AppSession>> start(const screen::ScreenSource& source, const AppStart& given,
                                                              const Settings& settings,
                                                              const screen::ComponentCatalogue& catalogue,
                                                              const AppServices& services);

  // The purchase service goes first (it posts into the runtime), the HTTP client last (the
  // runtime's routines wait on it).
  ~AppSession();
  // The runtime points into the session's client; a copy would share it.
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  platform::Runtime& runtime() { return *runtime_; }
  platform::HttpClient& http() { return *http_; }
  // Null when the services give no purchase service.
  platform::PurchaseService* purchases() { return purchases_.get(); }
  const screen::LoadedScreen& screen() const { return screen_; }

 private:
  AppSession() = default;

  std::unique_ptr<platform::HttpClient> http_;
  std::unique_ptr<platform::Runtime> runtime_;
  std::unique_ptr<platform::PurchaseService> purchases_;
  screen::LoadedScreen screen_;
};

// The culture the settings name, or the error that says it is unknown.
platform::ErrorOr<platform::text::Culture> settings_culture(const Settings& settings);

// The settings the app's components read from the runtime: content-base, relay-base, version.
std::map<std::string, std::string, std::less<>> app_settings(const Settings& settings);

}  // namespace shell
