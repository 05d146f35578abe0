/*
 * Starts the app in dependency order: HTTP client, runtime, screen, then purchases, each step
 * using what the earlier ones made. A failure returns early and the half-filled session is
 * destroyed.
 */
#include "shell/app_session.h"

#include "shell/app_version.h"

namespace shell {

platform::ErrorOr<std::unique_ptr<AppSession>> AppSession::start(const screen::ScreenSource& source,
                                                                 platform::RuntimeConfig config,
                                                                 const screen::ComponentCatalogue& catalogue,
                                                                 const AppServices& services) {
  std::unique_ptr<AppSession> session(new AppSession());
  if (services.make_http) {
    auto made = services.make_http();
    if (!made) return made.error();
    session->http_ = std::move(made).value();
  }
  // Covers both an unset maker and one that returned null, so config.http is never null.
  if (!session->http_) session->http_ = std::make_unique<platform::OfflineHttpClient>();
  config.http = session->http_.get();
  // A size of 0 means the screen file gave none, and the caller's config value stays.
  if (source.width > 0) config.screen_width = source.width;
  if (source.height > 0) config.screen_height = source.height;
  session->runtime_ = std::make_unique<platform::Runtime>(std::move(config));

  auto loaded = screen::build_screen(source, catalogue, *session->runtime_);
  if (!loaded) return platform::Error{loaded.error().text()};
  session->screen_ = std::move(loaded).value();
  if (services.make_purchases) session->purchases_ = services.make_purchases(*session->runtime_, session->screen_);
  return session;
}

// The resets make screen_ go last; by default, reverse declaration order would destroy it first,
// while purchases_ and runtime_ still existed.
AppSession::~AppSession() {
  purchases_.reset();
  runtime_.reset();
  http_.reset();
}

std::map<std::string, std::string, std::less<>> app_settings(const Settings& settings) {
  return {{"content-base", settings.content_base},
          {"relay-base", settings.relay_base},
          {"version", std::string(app_version())}};
}

}  // namespace shell
