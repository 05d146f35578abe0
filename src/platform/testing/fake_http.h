#pragma once
// An HTTP client for tests: requests wait until the test answers them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"

namespace platform::testing {

class FakeHttpClient final : public HttpClient {
 public:
  struct Sent {
    std::shared_ptr<HttpRequest> request;
    std::vector<FormField> fields;
  };

  std::shared_ptr<HttpRequest> get(const std::string& url) override { return add("GET", url, {}); }
  std::shared_ptr<HttpRequest> post_form(const std::string& url, const std::vector<FormField>& fields) override {
    return add("POST", url, fields);
  }
  // Answers take effect at the next poll, as a real transfer completes inside the frame loop.
  void poll() override {
    for (auto& apply : ready_) apply();
    ready_.clear();
  }
  bool busy() const override {
    for (const Sent& s : sent_)
      if (!s.request->done) return true;
    return false;
  }
  void wait(double) override {}

  const std::vector<Sent>& sent() const { return sent_; }
  // The oldest request to `url` that has no answer yet; null when there is none.
  std::shared_ptr<HttpRequest> open(const std::string& url) const {
    for (const Sent& s : sent_)
      if (s.request->url == url && !s.request->done && !answered(s.request)) return s.request;
    return nullptr;
  }
  void answer(const std::shared_ptr<HttpRequest>& request, long status, std::string body) {
    answered_.push_back(request.get());
    ready_.push_back([request, status, body = std::move(body)] {
      request->done = true;
      request->status = status;
      request->body = body;
      request->success = status >= 200 && status < 300;  // as the real client: a redirect is not followed here
      if (!request->success) {
        request->failure = HttpFailure::Status;
        request->error = "HTTP/1.1 " + std::to_string(status);
      }
    });
  }
  // Fails without an answer: unreachable unless `why` says otherwise.
  void fail(const std::shared_ptr<HttpRequest>& request, std::string error,
            HttpFailure why = HttpFailure::Unreachable) {
    answered_.push_back(request.get());
    ready_.push_back([request, error = std::move(error), why] {
      request->done = true;
      request->failure = why;
      request->error = error;
    });
  }

 private:
  bool answered(const std::shared_ptr<HttpRequest>& r) const {
    for (const HttpRequest* a : answered_)
      if (a == r.get()) return true;
    return false;
  }
  std::shared_ptr<HttpRequest> add(std::string method, const std::string& url, std::vector<FormField> fields) {
    auto request = std::make_shared<HttpRequest>();
    request->method = std::move(method);
    request->url = url;
    sent_.push_back({request, std::move(fields)});
    return request;
  }
  std::vector<Sent> sent_;
  std::vector<const HttpRequest*> answered_;
  std::vector<std::function<void()>> ready_;
};

}  // namespace platform::testing
