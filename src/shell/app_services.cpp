#include "shell/app_services.h"

namespace shell {

AppServices make_app_services(const Settings& settings) {
  AppServices services;
  // The backends are plugged in here, each with a few lines:
  //   services.open_store = [](const std::string& path, std::string& error) -> std::unique_ptr<platform::PrefStore> {
  //     return platform::store::SqliteStore::open(path, error);
  //   };
  //   services.make_http = [ca = settings.ca_file] { return std::make_unique<platform::net::CurlHttpClient>(ca); };
  //   services.make_purchases = [](platform::Runtime& rt, const screen::LoadedScreen& s) { ... };
  // Until then runs use the in-memory store and the offline HTTP client, and have no purchases.
  (void)settings;
  return services;
}

}  // namespace shell
