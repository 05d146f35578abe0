/*
 * Stands in for a network: requests queue up unsent, and the next poll completes them all with an
 * error.
 */
#include "platform/http.h"

namespace platform {

std::shared_ptr<HttpRequest> OfflineHttpClient::get(const std::string& url) {
  auto request = std::make_shared<HttpRequest>();
  request->method = "GET";
  request->url = url;
  pending_.push_back(request);
  return request;
}

std::shared_ptr<HttpRequest> OfflineHttpClient::post_form(const std::string& url, const std::vector<FormField>&) {
  auto request = std::make_shared<HttpRequest>();
  request->method = "POST";
  request->url = url;
  pending_.push_back(request);
  return request;
}

void OfflineHttpClient::poll() {
  for (auto& request : pending_) {
    request->done = true;
    request->error = "No network partner configured";
  }
  // Callers still see the outcome through their own shared pointer; emptying the queue makes
  // busy() false.
  pending_.clear();
}

}  // namespace platform
