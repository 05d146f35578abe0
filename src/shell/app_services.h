#pragma once
// The services a front end builds the app on: the durable store, the HTTP client and the
// purchase service. Both front ends take them from here, so each backend is plugged in once.

#include <functional>
#include <memory>
#include <string>

#include "platform/http.h"
#include "platform/prefs.h"
#include "platform/purchasing.h"
#include "platform/runtime.h"
#include "screen/screen_loader.h"
#include "shell/settings.h"

namespace shell {

struct AppServices {
  // Opens the durable store at `path`, writing its failed saves to `log`; null with `error` set
  // when it cannot. Not set: this build has no durable store, and --store cannot be used.
  std::function<std::unique_ptr<platform::PrefStore>(const std::string& path, platform::Log& log, std::string& error)>
      open_store;
  // A fresh HTTP client for each start of the app. Not set, or giving null: the offline client,
  // whose every request fails.
  std::function<std::unique_ptr<platform::HttpClient>()> make_http;
  // The purchase service for each start of the app, made once its screen is built. Not set:
  // this build has no purchase service, and buy and fail cannot be used.
  std::function<std::unique_ptr<platform::PurchaseService>(platform::Runtime&, const screen::LoadedScreen&)>
      make_purchases;
};

// The app's services for these settings (the store, the HTTP client with the CA file, the
// purchase service over the screen's catalogue).
AppServices make_app_services(const Settings& settings);

}  // namespace shell
