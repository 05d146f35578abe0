#include "shell/app_services.h"

#include "platform/net/curl_http_client.h"
#include "platform/purchasing/simulated_purchase_service.h"
#include "platform/store/sqlite_store.h"

namespace shell {

AppServices make_app_services(const Settings& settings) {
  AppServices services;
  services.open_store = [](const std::string& path, platform::Log& log,
                           std::string& error) -> std::unique_ptr<platform::PrefStore> {
    auto store = platform::store::SqliteStore::open(path, error);
    if (store) store->set_log(&log);
    return store;
  };
  services.make_http = [ca = settings.ca_file]() -> std::unique_ptr<platform::HttpClient> {
    platform::net::CurlHttpOptions options;
    options.ca_file = ca;
    return std::make_unique<platform::net::CurlHttpClient>(std::move(options));
  };
  services.make_purchases = [](platform::Runtime& runtime,
                               const screen::LoadedScreen& screen) -> std::unique_ptr<platform::PurchaseService> {
    auto service = std::make_unique<platform::SimulatedPurchaseService>(runtime, runtime.prefs(), screen.products);
    // Purchases that were paid but never granted by a save are delivered again, once.
    service->redeliver_pending();
    return service;
  };
  return services;
}

}  // namespace shell
