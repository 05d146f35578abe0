#pragma once
// One life of the app, assembled in one place for every front end and tool: an HTTP client from
// the services (else the offline one), the runtime, the screen built into it, and the purchase
// service over the screen's catalogue. The headless runner, the window, the benchmarks and the
// fuzz target all start the app here, so they cannot drift apart.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/error_or.h"
#include "platform/http.h"
#include "platform/purchasing.h"
#include "platform/runtime.h"
#include "screen/component_catalogue.h"
#include "screen/screen_loader.h"
#include "screen/screen_source.h"
#include "shell/app_services.h"
#include "shell/settings.h"

namespace shell {

class AppSession {
 public:
  // Builds `source` into a new runtime made from `config`. The session sets config.http (its
  // own client) and the screen size when the screen file gives one; the caller gives the store,
  // the log, the random source, the clock and the settings, which must outlive the session.
  // The error names the screen file and the place that stopped the load.
  static platform::ErrorOr<std::unique_ptr<AppSession>> start(const screen::ScreenSource& source,
                                                              platform::RuntimeConfig config,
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

// The settings the app's components read from the runtime: content-base and relay-base.
std::map<std::string, std::string, std::less<>> app_settings(const Settings& settings);

}  // namespace shell
