#include "shell/app_services.h"

#include "platform/net/curl_http_client.h"
#include "platform/store/sqlite_store.h"

namespace shell {

AppServices make_app_services(const Settings& settings) {
  AppServices services;
  services.open_store = [](const std::string& path,
                           platform::Log& log) -> platform::ErrorOr<std::unique_ptr<platform::PrefStore>> {
    std::string error;
    auto store = platform::store::SqliteStore::open(path, error);
    if (!store) return platform::Error{error};
    store->set_log(&log);
    return std::unique_ptr<platform::PrefStore>(std::move(store));
  };
  services.make_http = [ca = settings.ca_file]() -> std::unique_ptr<platform::HttpClient> {
    platform::net::CurlHttpOptions options;
    options.ca_file = ca;
    return std::make_unique<platform::net::CurlHttpClient>(std::move(options));
  };
  services.make_purchases = simulated_purchases;
  return services;
}

}  // namespace shell
