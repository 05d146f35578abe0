#include "platform/net/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/bounded_file.h"
#include "platform/net/curl_address.h"
#include "platform/net/curl_network_thread.h"
#include "platform/net/form_encoding.h"

namespace platform::net {
namespace {

ErrorOr<void> init_curl_once() {
  static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) return Error{std::string("libcurl cannot start: ") + curl_easy_strerror(rc)};
  return {};
}

// The hashed CA folder libcurl was built with; Debian's when it names none.
std::string default_ca_path() {
  std::string path = "/etc/ssl/certs";
  if (CURL* probe = curl_easy_init()) {
    char* built_in = nullptr;
    if (curl_easy_getinfo(probe, CURLINFO_CAPATH, &built_in) == CURLE_OK && built_in != nullptr && *built_in != '\0')
      path = built_in;
    curl_easy_cleanup(probe);
  }
  return path;
}

ErrorOr<void> check_ca_file(const std::string& path) {
  const ErrorOr<std::string> text = read_bounded_file(path);
  if (!text) return Error::of(text.error().kind, "CA file " + path + " cannot be read: " + text.error().message);
  if (text.value().find("-----BEGIN CERTIFICATE-----") == std::string::npos)
    return Error::of(ErrorKind::Invalid, "CA file " + path + " holds no PEM certificate");
  return {};
}

}  // namespace

struct CurlHttpClient::Impl {
  CurlHttpOptions options;
  // The app's requests that went to the network thread and have no outcome yet, in order.
  struct Pending {
    std::uint64_t id = 0;
    std::shared_ptr<HttpRequest> request;
  };
  std::vector<Pending> pending;
  // Requests that failed before they could start; they complete at the next poll.
  std::vector<std::shared_ptr<HttpRequest>> refused;
  // Jobs made since the last poll. They go to the network thread only at the next poll (or
  // wait), as a frame's HTTP step comes after its operations: an operation that starts a request
  // and then saves what the request announces has saved before anything reaches the peer.
  std::vector<TransferJob> unsent;
  std::vector<TransferOutcome> arrived;  // kept between polls for its capacity
  std::uint64_t next_id = 1;
  std::unique_ptr<CurlNetworkThread> network;  // last: it goes first, before what it points to

  std::shared_ptr<HttpRequest> start(std::string method, const std::string& url, std::string body) {
    auto request = std::make_shared<HttpRequest>();
    request->method = method;
    request->url = url;
    const ErrorOr<Scheme> scheme = address_scheme(url);
    if (!scheme) {
      request->failure = HttpFailure::Invalid;
      request->error = scheme.error().message;
      refused.push_back(request);
      return request;
    }
    const std::uint64_t id = next_id++;
    pending.push_back({id, request});
    unsent.push_back({id, std::move(method), url, scheme.value(), std::move(body)});
    return request;
  }

  void send_unsent() {
    if (unsent.empty()) return;
    network->submit(unsent);
    unsent.clear();
  }

  // Hands each outcome to its request, on the thread that polls.
  void deliver(TransferOutcome& outcome) {
    auto it = std::find_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.id == outcome.id; });
    if (it == pending.end()) return;
    HttpRequest& r = *it->request;
    r.success = outcome.success;
    r.failure = outcome.failure;
    r.status = outcome.status;
    r.body = std::move(outcome.body);
    r.error = std::move(outcome.error);
    r.done = true;
    pending.erase(it);
  }
};

ErrorOr<std::unique_ptr<CurlHttpClient>> CurlHttpClient::create(CurlHttpOptions options) {
  TRY(init_curl_once());
  if (!options.ca_file.empty()) TRY(check_ca_file(options.ca_file));
  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);
  TransferSettings settings;
  settings.options = &impl->options;
  settings.system_ca_path = impl->options.system_ca_path.empty() ? default_ca_path() : impl->options.system_ca_path;
  impl->network = TRY(CurlNetworkThread::start(std::move(settings)));
  return std::unique_ptr<CurlHttpClient>(new CurlHttpClient(std::move(impl)));
}

CurlHttpClient::CurlHttpClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

CurlHttpClient::CurlHttpClient(CurlHttpOptions options) {
  auto made = create(std::move(options));
  if (!made) throw std::runtime_error(made.error().message);
  impl_ = std::move(made.value()->impl_);
}

CurlHttpClient::~CurlHttpClient() {
  if (impl_ == nullptr) return;  // its transfers went to the client made in its place
  impl_->network.reset();
  for (auto& pending : impl_->pending) {
    HttpRequest& r = *pending.request;
    r.success = false;
    r.failure = HttpFailure::Cancelled;
    r.body.clear();
    r.error = "Cancelled: the HTTP client shut down";
    r.done = true;
  }
  for (auto& request : impl_->refused) request->done = true;
}

std::shared_ptr<HttpRequest> CurlHttpClient::get(const std::string& url) { return impl_->start("GET", url, {}); }

std::shared_ptr<HttpRequest> CurlHttpClient::post_form(const std::string& url, const std::vector<FormField>& fields) {
  return impl_->start("POST", url, form_encode(fields));
}

// Only takes what the network thread finished: the transfers themselves never run here.
void CurlHttpClient::poll() {
  for (auto& request : impl_->refused) request->done = true;
  impl_->refused.clear();
  if (impl_->pending.empty()) return;
  impl_->send_unsent();
  impl_->network->take(impl_->arrived);
  for (TransferOutcome& outcome : impl_->arrived) impl_->deliver(outcome);
  impl_->arrived.clear();
}

bool CurlHttpClient::busy() const { return !impl_->pending.empty() || !impl_->refused.empty(); }

void CurlHttpClient::wait(double seconds) {
  if (!impl_->refused.empty() || impl_->pending.empty() || seconds <= 0) return;
  impl_->send_unsent();
  impl_->network->wait_for_outcome(seconds);
}

}  // namespace platform::net
