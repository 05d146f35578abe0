#include "platform/web/web_http_client.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/net/form_encoding.h"
#include "platform/net/utf8.h"

extern "C" {
// web_http.js
void qzt_http_start(int client, int request, const char* method, const char* url, const char* body,
                    std::size_t body_size, const char* ca_file);
// One completed request of the client, from malloc, or null: six int32 (request, status,
// success, body size, error size, failure size), then the body's bytes, the error's and the
// failure's name (http_failure_name).
void* qzt_http_next(int client);
void qzt_http_wait(int client, double seconds);
void qzt_http_drop(int client);
}

namespace platform::web {

namespace {
// Each client gets its own number, from 1 up, which goes with every call to the JavaScript side.
int next_client_id() {
  static int next = 1;
  return next++;
}
}  // namespace

WebHttpClient::WebHttpClient(WebHttpOptions options) : options_(std::move(options)), id_(next_client_id()) {}

WebHttpClient::~WebHttpClient() { qzt_http_drop(id_); }

std::shared_ptr<HttpRequest> WebHttpClient::get(const std::string& url) { return start("GET", url, ""); }

std::shared_ptr<HttpRequest> WebHttpClient::post_form(const std::string& url, const std::vector<FormField>& fields) {
  return start("POST", url, net::form_encode(fields));
}

std::shared_ptr<HttpRequest> WebHttpClient::start(std::string method, const std::string& url, const std::string& body) {
  auto request = std::make_shared<HttpRequest>();
  request->method = std::move(method);
  request->url = url;
  const int id = next_request_++;
  // Filed before the start, so the entry is there whatever the JavaScript side does first.
  pending_.emplace(id, request);
  qzt_http_start(id_, id, request->method.c_str(), url.c_str(), body.data(), body.size(), options_.ca_file.c_str());
  return request;
}

void WebHttpClient::poll() {
  // Polled every frame: with nothing asked, nothing can have come, and the page is not asked.
  if (pending_.empty()) return;
  while (void* record = qzt_http_next(id_)) {
    std::int32_t head[6];
    std::memcpy(head, record, sizeof head);
    const char* bytes = static_cast<const char*>(record) + sizeof head;
    const auto body_size = static_cast<std::size_t>(head[3]);
    const auto error_size = static_cast<std::size_t>(head[4]);
    const auto failure_size = static_cast<std::size_t>(head[5]);
    auto it = pending_.find(head[0]);
    if (it != pending_.end()) {
      HttpRequest& r = *it->second;
      r.status = head[1];
      r.success = head[2] != 0;
      r.failure = r.success ? HttpFailure::None
                            : http_failure_named(std::string_view(bytes + body_size + error_size, failure_size));
      r.body = net::to_valid_utf8(std::string_view(bytes, body_size));
      r.error.assign(bytes + body_size, error_size);
      r.done = true;
      pending_.erase(it);
    }
    std::free(record);
  }
}

void WebHttpClient::wait(double seconds) {
  // With nothing pending it returns at once. Answers that arrive during the wait still need a
  // poll().
  if (!pending_.empty()) qzt_http_wait(id_, seconds);
}

}  // namespace platform::web
