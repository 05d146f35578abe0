/*
 * Assembles a running app from a parsed screen, the settings and the front end's services. The
 * start goes from culture to client, runtime, screen and purchase service, each step using what
 * came before, and the first failure is returned as an error. The session owns these parts, while
 * the runtime gets plain pointers to the client and to the caller's objects.
 */
#include "shell/app_session.h"

#include "shell/base_address.h"

#include "shell/app_version.h"

namespace shell {

namespace {

// The decorator is applied last, so it also wraps the offline client used when the maker is unset
// or gives null.
platform::ErrorOr<std::unique_ptr<platform::HttpClient>> make_client(const AppServices& services) {
  std::unique_ptr<platform::HttpClient> client;
  if (services.make_http) client = TRY(services.make_http());
  if (!client) client = std::make_unique<platform::OfflineHttpClient>();
  if (services.decorate_http) client = services.decorate_http(std::move(client));
  return client;
}

}  // namespace

platform::ErrorOr<std::unique_ptr<AppSession>> AppSession::start(const screen::ScreenSource& source,
                                                                 const AppStart& given, const Settings& settings,
                                                                 const screen::ComponentCatalogue& catalogue,
                                                                 const AppServices& services) {
  platform::RuntimeConfig config;
  config.culture = TRY(settings_culture(settings));
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<AppSession> session(new AppSession());
  session->http_ = TRY(make_client(services));
  config.prefs = given.prefs;
  config.log = given.log;
  config.random = given.random;
  config.http = session->http_.get();
  config.clock = given.clock;
  if (given.clock == platform::ClockMode::Virtual) {
    // The settings' date and time count for the virtual clock alone.
    config.start_local = settings.now ? *settings.now : platform::system_local_now();
    config.virtual_seconds = given.virtual_seconds;
  }
  config.settings = app_settings(settings);
  // A link of the screen to a document of the content server (the About links) is written at
  // the default base address: a front end opens it at the content server the app really uses.
  if (services.open_link)
    config.open_link = [open = services.open_link, base = settings.content_base](const std::string& address) {
      open(at_content_base(address, base));
    };
  // A size of 0 means the file gave none and leaves the configuration's own default in place.
  if (source.width > 0) config.screen_width = source.width;
  if (source.height > 0) config.screen_height = source.height;
  session->runtime_ = std::make_unique<platform::Runtime>(std::move(config));

  auto loaded = screen::build_screen(source, catalogue, *session->runtime_);
  if (!loaded) return platform::Error{loaded.error().text()};
  session->screen_ = std::move(loaded).value();
  if (services.make_purchases) session->purchases_ = services.make_purchases(*session->runtime_, session->screen_);
  return session;
}

AppSession::~AppSession() {
  // Left to themselves, members go in reverse order of declaration, screen_ first. These resets
  // keep it until the purchase service and the runtime are gone.
  purchases_.reset();
  runtime_.reset();
  http_.reset();
}

platform::ErrorOr<platform::text::Culture> settings_culture(const Settings& settings) {
  auto culture = platform::text::Culture::named(settings.culture);
  if (!culture)
    return platform::Error::of(platform::ErrorKind::Invalid,
                               "setting culture names no known culture: \"" + settings.culture + "\"");
  return *culture;
}

std::map<std::string, std::string, std::less<>> app_settings(const Settings& settings) {
  return {{"content-base", settings.content_base},
          {"relay-base", settings.relay_base},
          {"version", std::string(app_version())}};
}

}  // namespace shell
