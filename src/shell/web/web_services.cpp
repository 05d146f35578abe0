/*
 * Fills an AppServices with the means to make a file store, a web HTTP client and simulated
 * purchases. The store and the client are made only when their lambdas are called.
 */
#include "shell/web/web_services.h"

#include "platform/web/file_store.h"
#include "platform/web/web_http_client.h"

namespace shell::web {

AppServices make_node_services(const Settings& settings) {
  AppServices services;
  services.open_store = [](const std::string& path,
                           platform::Log& log) -> platform::ErrorOr<std::unique_ptr<platform::PrefStore>> {
    std::unique_ptr<platform::web::FileStore> store = TRY(platform::web::FileStore::open(path));
    store->set_log(&log);
    return std::unique_ptr<platform::PrefStore>(std::move(store));
  };
  // The setting is captured by value, so the lambda does not refer to `settings` after this
  // function returns.
  services.make_http = [ca = settings.ca_file]() -> platform::ErrorOr<std::unique_ptr<platform::HttpClient>> {
    return std::unique_ptr<platform::HttpClient>(
        std::make_unique<platform::web::WebHttpClient>(platform::web::WebHttpOptions{ca}));
  };
  services.make_purchases = simulated_purchases;
  return services;
}

}  // namespace shell::web
