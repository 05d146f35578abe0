/*
 * Fills an AppServices with callables that create the SQLite store and the libcurl client on
 * demand, so making the services opens nothing. Backend errors are passed on to whoever calls
 * them.
 */
#include "shell/app_services.h"

#include "platform/net/curl_http_client.h"
#include "platform/store/sqlite_store.h"

namespace shell {

AppServices make_app_services(const Settings& settings) {
  AppServices services;
  services.open_store = [](const std::string& path,
                           platform::Log& log) -> platform::ErrorOr<std::unique_ptr<platform::PrefStore>> {
    auto opened = platform::store::SqliteStore::open(path);
    if (!opened) return opened.error();
    std::unique_ptr<platform::store::SqliteStore> store = std::move(opened).value();
    // The store receives a pointer to the caller's log, so the log must outlive it.
    store->set_log(&log);
    return std::unique_ptr<platform::PrefStore>(std::move(store));
  };
  // The CA path is copied into the lambda, which may run after `settings` is gone.
  services.make_http = [ca = settings.ca_file]() -> platform::ErrorOr<std::unique_ptr<platform::HttpClient>> {
    platform::net::CurlHttpOptions options;
    options.ca_file = ca;
    auto made = platform::net::CurlHttpClient::create(std::move(options));
    if (!made) return made.error();
    return std::unique_ptr<platform::HttpClient>(std::move(made).value());
  };
  services.make_purchases = simulated_purchases;
  return services;
}

}  // namespace shell
