#pragma once
// Stand-ins for the app's services in the runner's tests: a purchase service over the screen's
// purchase buttons, an HTTP client whose answers arrive only in real time, and a store kept in a
// plain file.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/prefs.h"
#include "platform/purchasing.h"
#include "platform/runtime.h"
#include "screen/screen_loader.h"
#include "shell/app_services.h"

namespace runner_test {

// Completes and fails purchases by calling the handlers of the button bound to the product, in
// the input step of the next frame. A tap on a purchase button logs that the dialog would open.
class ProbePurchaseService final : public platform::PurchaseService {
 public:
  ProbePurchaseService(platform::Runtime& runtime, const screen::LoadedScreen& screen);
  const std::vector<platform::Product>& catalogue() const override { return products_; }
  const platform::Product* product(std::string_view id) const override;
  bool complete(std::string_view product_id) override;
  bool fail(std::string_view product_id, platform::FailureReason reason) override;
  void set_confirm_handler(std::function<void(const platform::Product&)> confirm) override {
    confirm_ = std::move(confirm);
  }

 private:
  const platform::PurchaseBinding* binding(std::string_view product_id) const;
  platform::Runtime& runtime_;
  std::vector<platform::Product> products_;
  std::vector<std::uint32_t> buttons_;
  std::function<void(const platform::Product&)> confirm_;
};

// Answers GET <base>/doc with 200 "document body" (a document of several lines, a carriage return
// and backslashes when <base> holds /lines/) and anything else with 404, but only once
// wait() has been called: frames alone never see an answer, as with a real network. Requests to
// a path ending in /never are never answered.
class RealTimeHttpClient final : public platform::HttpClient {
 public:
  std::shared_ptr<platform::HttpRequest> get(const std::string& url) override;
  std::shared_ptr<platform::HttpRequest> post_form(const std::string& url,
                                                   const std::vector<platform::FormField>&) override;
  void poll() override;
  bool busy() const override;
  void wait(double seconds) override;

 private:
  struct Pending {
    std::shared_ptr<platform::HttpRequest> request;
    bool arrived = false;
  };
  std::vector<Pending> pending_;
};

// A store in a text file, written whole on save (to a new file, then renamed over the old).
class FilePrefStore final : public platform::PrefStore {
 public:
  static std::unique_ptr<platform::PrefStore> open(const std::string& path, std::string& error);

 private:
  explicit FilePrefStore(const std::string& path) : PrefStore(path), path_(path) {}
  platform::ErrorOr<void> write_changes(const Keys& changed) override;
  std::string path_;
};

// The services of the probe binary and the runner's tests.
shell::AppServices probe_services();

}  // namespace runner_test
