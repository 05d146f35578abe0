#pragma once
// The HTTP client of a headless run. It polls the real client at every poll, as the frame loop
// asks (the real client's transfers run on its own network thread), but holds their outcomes
// back: a request the app made completes, for the app, only when settle() hands the outcomes
// over. The runner calls settle() for the script's `settle` alone, so what a script sees after
// `frames`, `wait`, `tap` or `call` depends on virtual time only, never on how fast a partner
// answers or how busy the machine is.

#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"

namespace shell {

class GatedHttpClient final : public platform::HttpClient {
 public:
  explicit GatedHttpClient(std::unique_ptr<platform::HttpClient> transfers);
  GatedHttpClient(const GatedHttpClient&) = delete;  // owns the client that runs the transfers
  GatedHttpClient& operator=(const GatedHttpClient&) = delete;

  std::shared_ptr<platform::HttpRequest> get(const std::string& url) override;
  std::shared_ptr<platform::HttpRequest> post_form(const std::string& url,
                                                   const std::vector<platform::FormField>& fields) override;
  // Polls the real client; never completes a request of the app's.
  void poll() override;
  // True while some request of the app's has not been handed its outcome.
  bool busy() const override { return !held_.empty(); }
  void wait(double seconds) override { transfers_->wait(seconds); }

  // Waits in real time, at most `seconds`, until no transfer is outstanding, then hands every
  // outcome that has arrived to the app's request (the frame that follows resumes the routines).
  void settle(double seconds);

 private:
  // The app's view of a request and the transfer behind it.
  struct Held {
    std::shared_ptr<platform::HttpRequest> app;
    std::shared_ptr<platform::HttpRequest> transfer;
  };
  std::shared_ptr<platform::HttpRequest> hold(std::shared_ptr<platform::HttpRequest> transfer);

  std::unique_ptr<platform::HttpClient> transfers_;
  std::vector<Held> held_;
};

}  // namespace shell
