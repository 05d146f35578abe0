#pragma once
// The app as the benchmarks run it: the app's own screen (assets/screen.json through the screen
// loader and the app catalogue) in a runtime with an in-memory store that holds a returning
// user (onboarding done, a profile, four rentals of each tier in the sixteen slots), and the
// purchase service in place. The caller gives the HTTP client and the settings.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/http.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "shell/app_session.h"

namespace bench {

// The balance the store starts with: low enough that every tier's earnings still change a
// 32-bit balance (R1 stops at 256).
inline constexpr float kStartBalance = 12.34567f;

void fill_returning_user(platform::PrefStore& prefs);

struct AppSettings {
  std::string content_base = "https://content.test";
  std::string relay_base = "https://relay.test";
  platform::ClockMode clock = platform::ClockMode::Virtual;
};

class BenchApp {
 public:
  // Loads the screen; error() says why when it could not. No frame has run yet.
  BenchApp(std::unique_ptr<platform::HttpClient> http, const AppSettings& settings = {});
  ~BenchApp();
  BenchApp(const BenchApp&) = delete;  // the runtime points into it
  BenchApp& operator=(const BenchApp&) = delete;

  const std::string& error() const { return error_; }
  platform::Runtime& runtime() { return app_->runtime(); }
  platform::MemoryPrefStore& prefs() { return prefs_; }
  platform::HttpClient& http() { return app_->http(); }
  platform::Log& log() { return log_; }
  // Ends the app as a quit does: the purchase service, the runtime with its components and
  // routines, then the HTTP client with its transfers. Idempotent.
  void end();

 private:
  platform::MemoryPrefStore prefs_;
  platform::Log log_;
  platform::Random random_{7};
  std::unique_ptr<shell::AppSession> app_;  // last: it goes before the store and the log
  std::string error_;
};

}  // namespace bench
