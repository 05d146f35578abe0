#include "shell/web/web_services.h"

#include "platform/purchasing/simulated_purchase_service.h"
#include "platform/web/file_store.h"
#include "platform/web/web_http_client.h"

namespace shell::web {

AppServices make_node_services(const Settings& settings) {
  AppServices services;
  services.open_store = [](const std::string& path, platform::Log& log,
                           std::string& error) -> std::unique_ptr<platform::PrefStore> {
    auto store = platform::web::FileStore::open(path, error);
    if (store) store->set_log(&log);
    return store;
  };
  services.make_http = [ca = settings.ca_file]() -> std::unique_ptr<platform::HttpClient> {
    return std::make_unique<platform::web::WebHttpClient>(platform::web::WebHttpOptions{ca});
  };
  services.make_purchases = [](platform::Runtime& runtime,
                               const screen::LoadedScreen& screen) -> std::unique_ptr<platform::PurchaseService> {
    auto service = std::make_unique<platform::SimulatedPurchaseService>(runtime, runtime.prefs(), screen.products);
    service->redeliver_pending();  // paid but never granted by a save: delivered again, once
    return service;
  };
  return services;
}

}  // namespace shell::web
