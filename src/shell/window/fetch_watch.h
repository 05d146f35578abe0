#pragma once
// Watches the documents the app fetches, so the window can say why they did not load: the app
// itself only logs a failed fetch and keeps its placeholder, which reads the same whether the
// partner server is down or its certificate is not trusted.
//
// FetchWatch sits between the runtime and the real client and passes everything through; the
// first GET that fails without an answer and for a reason a person can act on becomes a notice,
// taken once.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"

namespace shell::window {

struct Notice {
  std::string kicker;
  std::string title;
  std::string text;
};

// The notice of a failed document fetch, none for a problem a person cannot act on.
std::optional<Notice> fetch_notice(const platform::HttpRequest& failed);

class FetchWatch final : public platform::HttpClient {
 public:
  explicit FetchWatch(std::unique_ptr<platform::HttpClient> inner) : inner_(std::move(inner)) {}

  std::shared_ptr<platform::HttpRequest> get(const std::string& url) override;
  std::shared_ptr<platform::HttpRequest> post_form(const std::string& url,
                                                   const std::vector<platform::FormField>& fields) override {
    return inner_->post_form(url, fields);
  }
  void poll() override;
  bool busy() const override { return inner_->busy(); }
  void wait(double seconds) override { inner_->wait(seconds); }

  // The notice of the first document that failed to load, once.
  std::optional<Notice> take_notice();

 private:
  std::unique_ptr<platform::HttpClient> inner_;
  std::vector<std::shared_ptr<platform::HttpRequest>> watched_;
  std::optional<Notice> notice_;
  bool noticed_ = false;
};

}  // namespace shell::window
