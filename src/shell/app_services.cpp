#include "shell/app_services.h"

#include "platform/net/curl_http_client.h"
#include "platform/purchasing/simulated_purchase_service.h"
#include "platform/store/sqlite_store.h"

namespace shell {

AppServices make_app_services(const Settings& settings) {
  AppServices services;
  services.open_store = [](const std::string& path, std::string& error) -> std::unique_ptr<platform::PrefStore> {
    return platform::store::SqliteStore::open(path, error);
  };
  services.make_http = [ca = settings.ca_file]() -> std::unique_ptr<platform::HttpClient> {
    platform::net::CurlHttpOptions options;
    options.ca_file = ca;
    return std::make_unique<platform::net::CurlHttpClient>(options);
  };
  services.make_purchases = [](platform::Runtime& runtime, const screen::LoadedScreen& screen) {
    auto service = std::make_unique<platform::SimulatedPurchaseService>(runtime, runtime.prefs(), screen.products);
    service->redeliver_pending();
    return std::unique_ptr<platform::PurchaseService>(std::move(service));
  };
  return services;
}

}  // namespace shell
