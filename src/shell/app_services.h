#pragma once
// The services a front end builds the app on: the durable store, the HTTP client (and what a
// front end puts in front of it), the purchase service and the link opener. Every front end
// takes them from here, so each backend is plugged in once, and the store's path policy (the
// default file, the in-memory store) lives here too.

#include <functional>
#include <memory>
#include <string>

#include "platform/error_or.h"
#include "platform/http.h"
#include "platform/prefs.h"
#include "platform/purchasing.h"
#include "platform/runtime.h"
#include "screen/screen_loader.h"
#include "shell/settings.h"

namespace shell {

// What an empty store setting means to a front end.
enum class WithoutStoreSetting {
  InMemory,     // a scenario run: an in-memory store that nothing outlives
  DefaultFile,  // the app for a person: the store file under the user's data folder
};

struct AppServices {
  using StoreOpener = std::function<platform::ErrorOr<std::unique_ptr<platform::PrefStore>>(const std::string& path,
                                                                                            platform::Log& log)>;
  using HttpMaker = std::function<platform::ErrorOr<std::unique_ptr<platform::HttpClient>>()>;
  using HttpDecorator =
      std::function<std::unique_ptr<platform::HttpClient>(std::unique_ptr<platform::HttpClient> inner)>;
  using PurchasesMaker =
      std::function<std::unique_ptr<platform::PurchaseService>(platform::Runtime&, const screen::LoadedScreen&)>;
  using LinkOpener = std::function<void(const std::string& address)>;

  // Opens the durable store at `path`, writing its failed saves to `log`. Not set: this build
  // has no durable store.
  StoreOpener open_store;
  // A fresh HTTP client for each start of the app, or why none can be made (the start then
  // fails with it). Not set, or giving null: the offline client, whose every request fails.
  HttpMaker make_http;
  // Puts a front end's client in front of each start's client, the offline one included: the
  // headless runner's gate, the window's watch on the documents' fetches. Not set: none.
  HttpDecorator decorate_http;
  // The purchase service for each start of the app, made once its screen is built. Not set:
  // this build has no purchase service.
  PurchasesMaker make_purchases;
  // Opens a link's address outside the app (the window hands it to the desktop's browser).
  // Not set: a tapped link is written to the log instead.
  LinkOpener open_link;

  // The store for the store setting `path`: the file it names, else what `without` says. The
  // error names the setting. A build without a durable store gives an in-memory one for
  // DefaultFile (the caller may warn that nothing is kept) and refuses a named file.
  platform::ErrorOr<std::unique_ptr<platform::PrefStore>> store_for(const std::string& path, platform::Log& log,
                                                                    WithoutStoreSetting without) const;
};

// The app's services for these settings: the SQLite store, the libcurl client with the CA file,
// the simulated purchase service over the screen's catalogue.
AppServices make_app_services(const Settings& settings);

// The simulated purchase service over the screen's catalogue; purchases that were paid but never
// granted by a save are delivered again, once.
std::unique_ptr<platform::PurchaseService> simulated_purchases(platform::Runtime& runtime,
                                                               const screen::LoadedScreen& screen);

}  // namespace shell
