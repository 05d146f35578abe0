#include "bench_app.h"

#include "screen/app_catalogue.h"
#include "screen/screen_loader.h"
#include "shell/app_session.h"
#include "state/keys.h"

namespace bench {

void fill_returning_user(platform::PrefStore& prefs) {
  prefs.set_int(state::kIsFirst, 1);
  prefs.set_int(state::kIsSecond, 1);
  prefs.set_int(state::kIsThird, 1);
  prefs.set_string(state::kName, "Ada Margaret Quill");
  prefs.set_string(state::kEmail, "ada.margaret.quill@example.test");
  prefs.set_string(state::kWallet, "QZT1f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1");
  prefs.set_string(state::kTag, "memo-774411");
  prefs.set_float(state::kBalance, kStartBalance);
  // Tiers repeat across the slots: with four tiers, k = 5 takes tier 1, so sixteen slots hold four
  // of each, matching the counts below.
  for (std::size_t k = 0; k < state::kSlotKeys.size(); ++k)
    prefs.set_float(state::kSlotKeys[k], state::kTiers[k % state::kTiers.size()].slot_code());
  for (const state::Tier& tier : state::kTiers) {
    prefs.set_float(tier.count_key, 4);
    prefs.set_string(tier.flag_key, "ON");
  }
  prefs.save();
}

BenchApp::BenchApp(std::unique_ptr<platform::HttpClient> http, const AppSettings& settings) {
  fill_returning_user(prefs_);
  auto source = screen::read_screen(std::string(QZT_SOURCE_DIR) + "/assets/screen.json");
  if (!source) {
    error_ = source.error().text();
    return;
  }
  // The session asks for its client through the services; this one is handed over once.
  auto given = std::make_shared<std::unique_ptr<platform::HttpClient>>(std::move(http));
  shell::AppServices services;
  services.make_http = [given]() -> platform::ErrorOr<std::unique_ptr<platform::HttpClient>> {
    return std::move(*given);
  };
  services.make_purchases = shell::simulated_purchases;

  shell::AppStart start;
  start.prefs = &prefs_;
  start.log = &log_;
  start.random = &random_;
  start.clock = settings.clock;
  shell::Settings app_settings;
  app_settings.now = platform::LocalDateTime{2026, 12, 23, 14, 7, 0};
  app_settings.content_base = settings.content_base;
  app_settings.relay_base = settings.relay_base;
  auto app = shell::AppSession::start(source.value(), start, app_settings, screen::app_catalogue(), services);
  if (!app) {
    error_ = app.error().message;
    return;
  }
  app_ = std::move(app).value();
}

BenchApp::~BenchApp() { end(); }

// Resetting a null app_ does nothing, so the destructor can follow a failed start or an earlier
// end().
void BenchApp::end() { app_.reset(); }

}  // namespace bench
