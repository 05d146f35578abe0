#include "platform/net/curl_http_client.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/net/curl_transfer.h"
#include "platform/net/form_encoding.h"

namespace platform::net {
namespace {

void init_curl_once() {
  static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) throw std::runtime_error(std::string("libcurl cannot start: ") + curl_easy_strerror(rc));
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

void check_ca_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("CA file " + path + " cannot be read");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.find("-----BEGIN CERTIFICATE-----") == std::string::npos)
    throw std::runtime_error("CA file " + path + " holds no PEM certificate");
}

// The scheme of an acceptable address, or a description of why it is not one.
struct AddressCheck {
  Scheme scheme = Scheme::Https;
  std::string error;
};

AddressCheck check_address(const std::string& url) {
  AddressCheck check;
  CURLU* parsed = curl_url();
  if (parsed == nullptr) {
    check.error = "Invalid address: out of memory";
    return check;
  }
  char* scheme = nullptr;
  const CURLUcode rc = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) {
    check.error = "Invalid address \"" + url + "\": " + curl_url_strerror(rc);
  } else if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    check.error = "Invalid address \"" + url + "\": no scheme";
  } else if (std::string_view(scheme) == "https") {
    check.scheme = Scheme::Https;
  } else if (std::string_view(scheme) == "http") {
    check.scheme = Scheme::Http;
  } else {
    check.error = "Unsupported address \"" + url + "\": only http:// and https:// are accepted";
  }
  curl_free(scheme);
  curl_url_cleanup(parsed);
  return check;
}

// 127.0.0.0/8, ::1 and localhost, as the host part of a parsed address gives them.
bool is_loopback_host(std::string host) {
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (host == "localhost") return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Why a redirect from an address of `from` to `target` may not be followed, or empty: the
// rule of the first address holds at every hop (https, or http only to a loopback host), and
// an https address never leads to http.
std::string redirect_fault(Scheme from, const std::string& target, Scheme& scheme) {
  const AddressCheck address = check_address(target);
  if (!address.error.empty()) return "Redirect refused: " + address.error;
  scheme = address.scheme;
  if (scheme == Scheme::Https) return {};
  if (from == Scheme::Https) return "Redirect refused: from https:// to " + target;
  std::string host;
  if (CURLU* parsed = curl_url()) {
    char* part = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
      host = part;
      curl_free(part);
    }
    curl_url_cleanup(parsed);
  }
  if (!is_loopback_host(host)) return "Redirect refused: http:// only to a loopback host, not to " + target;
  return {};
}

}  // namespace

struct CurlHttpClient::Impl {
  CurlHttpOptions options;
  TransferSettings settings;
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<CurlTransfer>> running;
  // Requests that failed before they could start; they complete at the next poll.
  std::vector<std::shared_ptr<HttpRequest>> refused;

  std::shared_ptr<HttpRequest> start(std::string method, const std::string& url, std::string body) {
    auto request = std::make_shared<HttpRequest>();
    request->method = std::move(method);
    request->url = url;
    const AddressCheck address = check_address(url);
    if (!address.error.empty()) return refuse(request, address.error);
    auto transfer = std::make_unique<CurlTransfer>(request, url, address.scheme, std::move(body), settings);
    if (std::string error = add(std::move(transfer)); !error.empty()) return refuse(request, std::move(error));
    return request;
  }

  // Starts a transfer; what went wrong, or empty.
  std::string add(std::unique_ptr<CurlTransfer> transfer) {
    if (transfer->setup_result() != CURLE_OK)
      return std::string("HTTP client set-up failed: ") + curl_easy_strerror(transfer->setup_result());
    const CURLMcode rc = curl_multi_add_handle(multi, transfer->easy());
    if (rc != CURLM_OK) return std::string("HTTP client set-up failed: ") + curl_multi_strerror(rc);
    running.push_back(std::move(transfer));
    return {};
  }

  // A GET's next hop, when its answer is a redirect; true when the request goes on there.
  bool follow(CurlTransfer& done, Scheme from) {
    const std::string target = done.redirect_target();
    if (target.empty()) return false;
    const std::shared_ptr<HttpRequest> request = done.shared_request();
    if (done.hops() >= kMaxRedirects) {
      done.fail("Too many redirects: more than " + std::to_string(kMaxRedirects));
      return true;
    }
    Scheme scheme = from;
    if (std::string fault = redirect_fault(from, target, scheme); !fault.empty()) {
      done.fail(std::move(fault));
      return true;
    }
    auto next = std::make_unique<CurlTransfer>(request, target, scheme, std::string(), settings, done.hops() + 1);
    if (std::string error = add(std::move(next)); !error.empty()) done.fail(std::move(error));
    return true;
  }

  std::shared_ptr<HttpRequest> refuse(std::shared_ptr<HttpRequest> request, std::string error) {
    request->error = std::move(error);
    refused.push_back(request);
    return request;
  }

  void complete(CURL* easy, CURLcode result) {
    auto it = std::find_if(running.begin(), running.end(), [easy](const auto& t) { return t->easy() == easy; });
    if (it == running.end()) return;
    curl_multi_remove_handle(multi, easy);
    std::unique_ptr<CurlTransfer> done = std::move(*it);
    running.erase(it);
    // The rule of the request's own address holds for every hop after it.
    const Scheme from = check_address(done->request().url).scheme;
    if (result != CURLE_OK || !follow(*done, from)) done->finish(result);
  }

  void fail_all(const std::string& error) {
    for (auto& transfer : running) {
      curl_multi_remove_handle(multi, transfer->easy());
      transfer->fail(error);
    }
    running.clear();
  }
};

ErrorOr<std::unique_ptr<CurlHttpClient>> CurlHttpClient::create(CurlHttpOptions options) {
  try {
    return std::make_unique<CurlHttpClient>(std::move(options));
  } catch (const std::runtime_error& e) {
    return Error{e.what()};
  }
}

CurlHttpClient::CurlHttpClient(CurlHttpOptions options) : impl_(std::make_unique<Impl>()) {
  init_curl_once();
  if (!options.ca_file.empty()) check_ca_file(options.ca_file);
  impl_->options = std::move(options);
  impl_->settings.options = &impl_->options;
  impl_->settings.system_ca_path =
      impl_->options.system_ca_path.empty() ? default_ca_path() : impl_->options.system_ca_path;
  impl_->multi = curl_multi_init();
  if (impl_->multi == nullptr) throw std::runtime_error("libcurl cannot start: no multi handle");
}

CurlHttpClient::~CurlHttpClient() {
  impl_->fail_all("Cancelled: the HTTP client shut down");
  for (auto& request : impl_->refused) request->done = true;
  curl_multi_cleanup(impl_->multi);
}

std::shared_ptr<HttpRequest> CurlHttpClient::get(const std::string& url) { return impl_->start("GET", url, {}); }

std::shared_ptr<HttpRequest> CurlHttpClient::post_form(const std::string& url, const std::vector<FormField>& fields) {
  return impl_->start("POST", url, form_encode(fields));
}

void CurlHttpClient::poll() {
  for (auto& request : impl_->refused) request->done = true;
  impl_->refused.clear();
  if (impl_->running.empty()) return;

  int still_running = 0;
  const CURLMcode rc = curl_multi_perform(impl_->multi, &still_running);
  if (rc != CURLM_OK) {
    impl_->fail_all(std::string("HTTP client failure: ") + curl_multi_strerror(rc));
    return;
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(impl_->multi, &left)) {
    if (message->msg == CURLMSG_DONE) impl_->complete(message->easy_handle, message->data.result);
  }
}

bool CurlHttpClient::busy() const { return !impl_->running.empty() || !impl_->refused.empty(); }

void CurlHttpClient::wait(double seconds) {
  if (!impl_->refused.empty() || impl_->running.empty() || seconds <= 0) return;
  curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(seconds * 1000), nullptr);
}

}  // namespace platform::net
