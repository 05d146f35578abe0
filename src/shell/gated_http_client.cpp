/*
 * Starts each request on the wrapped client at once but gives the app a separate request object,
 * pairing the two in held_. poll() advances only the transfers; settle() copies finished outcomes
 * to the app's objects and drops those pairs.
 */
#include "shell/gated_http_client.h"

#include <algorithm>
#include <chrono>

namespace shell {

GatedHttpClient::GatedHttpClient(std::unique_ptr<platform::HttpClient> transfers) : transfers_(std::move(transfers)) {}

std::shared_ptr<platform::HttpRequest> GatedHttpClient::hold(std::shared_ptr<platform::HttpRequest> transfer) {
  auto app = std::make_shared<platform::HttpRequest>();
  // The app can read method and url at once; only the outcome has to wait for settle().
  app->method = transfer->method;
  app->url = transfer->url;
  held_.push_back({app, std::move(transfer)});
  return app;
}

std::shared_ptr<platform::HttpRequest> GatedHttpClient::get(const std::string& url) {
  return hold(transfers_->get(url));
}

std::shared_ptr<platform::HttpRequest> GatedHttpClient::post_form(const std::string& url,
                                                                  const std::vector<platform::FormField>& fields) {
  return hold(transfers_->post_form(url, fields));
}

void GatedHttpClient::poll() { transfers_->poll(); }

void GatedHttpClient::settle(double seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // Polling before the deadline is looked at means that settle(0) still collects answers that are
  // already there.
  transfers_->poll();
  while (transfers_->busy()) {
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // Waits in slices of at most 0.1 s and then polls again: with 0.25 s left, the longest waits
    // are 0.1, 0.1 and 0.05.
    transfers_->wait(std::min(left, 0.1));
    transfers_->poll();
  }
  // The outcomes go over in the order the requests were made; the runtime resumes the routines
  // in the order they began to wait, so neither depends on the order the answers came in.
  std::erase_if(held_, [](Held& h) {
    // An unfinished transfer keeps its pair, so a later settle() can still deliver it and busy()
    // stays true until then.
    if (!h.transfer->done) return false;
    platform::HttpRequest& app = *h.app;
    app.success = h.transfer->success;
    app.failure = h.transfer->failure;
    app.status = h.transfer->status;
    app.body = std::move(h.transfer->body);
    app.error = std::move(h.transfer->error);
    app.done = true;
    return true;
  });
}

}  // namespace shell
