#include "bench_app.h"

#include "screen/app_catalogue.h"
#include "screen/screen_loader.h"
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
  for (std::size_t k = 0; k < state::kSlotKeys.size(); ++k)
    prefs.set_float(state::kSlotKeys[k], state::kTiers[k % state::kTiers.size()].slot_code());
  for (const state::Tier& tier : state::kTiers) {
    prefs.set_float(tier.count_key, 4);
    prefs.set_string(tier.flag_key, "ON");
  }
  prefs.save();
}

BenchApp::BenchApp(std::unique_ptr<platform::HttpClient> http, const AppSettings& settings) : http_(std::move(http)) {
  fill_returning_user(prefs_);
  platform::RuntimeConfig config;
  config.prefs = &prefs_;
  config.log = &log_;
  config.http = http_.get();
  config.random = &random_;
  config.clock = settings.clock;
  config.start_local = {2026, 12, 23, 14, 7, 0};
  config.settings["content-base"] = settings.content_base;
  config.settings["relay-base"] = settings.relay_base;
  runtime_ = std::make_unique<platform::Runtime>(std::move(config));
  auto loaded =
      screen::load_screen(std::string(QZT_SOURCE_DIR) + "/assets/screen.json", screen::app_catalogue(), *runtime_);
  if (!loaded) {
    error_ = loaded.error().text();
    return;
  }
  purchases_ = std::make_unique<platform::SimulatedPurchaseService>(*runtime_, prefs_, loaded.value().products);
}

BenchApp::~BenchApp() { end(); }

void BenchApp::end() {
  purchases_.reset();  // it holds a tap handler in the runtime
  runtime_.reset();
  http_.reset();
}

}  // namespace bench
