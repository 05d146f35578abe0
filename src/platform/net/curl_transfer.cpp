#include "platform/net/curl_transfer.h"

#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/net/utf8.h"

namespace platform::net {
namespace {

std::string trim_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
  return std::string(line);
}

std::string host_of(const char* url) {
  std::string host;
  if (url == nullptr) return host;
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return host;
  char* part = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = part;
    curl_free(part);
  }
  curl_url_cleanup(parsed);
  return host;
}

}  // namespace

CurlTransfer::CurlTransfer(std::shared_ptr<HttpRequest> request, std::string url, Scheme scheme, std::string body,
                           const TransferSettings& settings, int hops)
    : request_(std::move(request)), url_(std::move(url)), hops_(hops), post_body_(std::move(body)) {
  easy_ = curl_easy_init();
  if (easy_ == nullptr) {
    setup_ = CURLE_FAILED_INIT;
    return;
  }
  const CurlHttpOptions& options = *settings.options;
  // Keeps the first failing option's code; each call stays a literal curl_easy_setopt so that
  // libcurl's compile-time type checks see it.
  auto check = [this](CURLcode rc) {
    if (setup_ == CURLE_OK) setup_ = rc;
  };
  check(curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_));
  check(curl_easy_setopt(easy_, CURLOPT_PRIVATE, this));
  check(curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str()));
  check(curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L));
  // A transfer that ends while its host name is still being resolved (a timeout, the app's end)
  // leaves the resolver thread to finish and clean up on its own; otherwise libcurl waits for
  // the lookup inside the frame, for as long as DNS takes.
  check(curl_easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L));
  check(curl_easy_setopt(easy_, CURLOPT_USERAGENT, options.user_agent.c_str()));

  // Only the scheme of this address. libcurl follows no redirect itself: the client checks
  // each hop of a GET by the address rule before it starts, and a POST follows none.
  check(curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, scheme == Scheme::Https ? "https" : "http"));
  check(curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L));

  check(curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L));
  check(curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L));
  check(curl_easy_setopt(easy_, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
  // The system's CAs come in through the hashed folder, which OpenSSL reads one issuer at a
  // time while verifying. libcurl's default bundle file is never loaded: parsing every CA in it
  // when a connection starts holds the frame up for over a hundred milliseconds. An extra CA
  // file is small and loaded as it is.
  check(curl_easy_setopt(easy_, CURLOPT_CAINFO, options.ca_file.empty() ? nullptr : options.ca_file.c_str()));
  check(curl_easy_setopt(easy_, CURLOPT_CAPATH, settings.system_ca_path.c_str()));

  check(curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count())));
  check(curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(options.transfer_timeout.count())));

  for (const std::string& entry : options.resolve) resolve_ = curl_slist_append(resolve_, entry.c_str());
  if (resolve_ != nullptr) check(curl_easy_setopt(easy_, CURLOPT_RESOLVE, resolve_));

  check(curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::on_body));
  check(curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this));
  check(curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::on_header));
  check(curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this));

  if (request_->method == "POST") {
    headers_ = curl_slist_append(headers_, "Content-Type: application/x-www-form-urlencoded");
    // No "Expect: 100-continue" round trip before larger bodies.
    headers_ = curl_slist_append(headers_, "Expect:");
    check(curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_));
    check(curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body_.size())));
    check(curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, post_body_.c_str()));
  } else {
    check(curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L));
  }
}

CurlTransfer::~CurlTransfer() {
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
  curl_slist_free_all(headers_);
  curl_slist_free_all(resolve_);
}

std::size_t CurlTransfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<CurlTransfer*>(self);
  const std::size_t n = size * count;
  // Refusing the bytes makes libcurl end the transfer with a write error.
  if (n > kMaxDocumentBytes - transfer->received_.size()) {
    transfer->too_large_ = true;
    return 0;
  }
  transfer->received_.append(data, n);
  return n;
}

std::size_t CurlTransfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<CurlTransfer*>(self);
  const std::string_view line(data, size * count);
  // Every response has its own status line (redirects, "100 Continue"); the last one counts.
  if (line.starts_with("HTTP/")) transfer->status_line_ = trim_line_end(line);
  return size * count;
}

void CurlTransfer::finish(CURLcode result) {
  HttpRequest& r = *request_;
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;
  if (result == CURLE_OK) {
    r.body = to_valid_utf8(received_);
    // A redirect that reaches here was not followed: nothing was received from where it leads.
    r.success = status >= 200 && status < 300;
    if (!r.success) {
      r.failure = status >= 300 && status < 400 ? HttpFailure::RedirectRefused : HttpFailure::Status;
      r.error = status_line_.empty() ? "HTTP status " + std::to_string(status) : status_line_;
    }
  } else {
    // A transfer that broke off has no answer to show, even if part of one arrived.
    r.body.clear();
    r.success = false;
    Failure failure = describe_failure(result);
    r.failure = failure.why;
    r.error = std::move(failure.error);
  }
  received_.clear();
  received_.shrink_to_fit();
  r.done = true;
}

std::string CurlTransfer::redirect_target() const {
  if (request_->method != "GET") return {};
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return {};
  char* target = nullptr;
  if (curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || target == nullptr) return {};
  return target;
}

void CurlTransfer::fail(HttpFailure why, std::string error) {
  request_->success = false;
  request_->failure = why;
  request_->body.clear();
  request_->error = std::move(error);
  request_->done = true;
}

CurlTransfer::Failure CurlTransfer::describe_failure(CURLcode result) const {
  const std::string detail = error_[0] != '\0' ? trim_line_end(error_) : curl_easy_strerror(result);
  switch (result) {
    case CURLE_WRITE_ERROR:
      if (too_large_)
        return {HttpFailure::TooLarge,
                "Document too large: larger than 8 MiB (" + std::to_string(kMaxDocumentBytes) + " bytes)"};
      return {HttpFailure::Failed, "Cannot store the answer: " + detail};
    case CURLE_COULDNT_RESOLVE_HOST: {
      char* effective = nullptr;
      curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective);
      const std::string host = host_of(effective != nullptr ? effective : request_->url.c_str());
      return {HttpFailure::Unreachable, "Cannot resolve host " + (host.empty() ? request_->url : host)};
    }
    case CURLE_COULDNT_CONNECT: {
      long os_error = 0;
      curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &os_error);
      return {HttpFailure::Unreachable,
              (os_error == ECONNREFUSED ? "Connection refused: " : "Cannot connect: ") + detail};
    }
    case CURLE_OPERATION_TIMEDOUT: return {HttpFailure::TimedOut, "Timeout: " + detail};
    case CURLE_TOO_MANY_REDIRECTS: return {HttpFailure::RedirectRefused, "Too many redirects: " + detail};
    case CURLE_UNSUPPORTED_PROTOCOL:
      // Addresses are checked before they start, so this is a redirect's target.
      if (status_line_.empty()) return {HttpFailure::Invalid, "Unsupported address: " + detail};
      return {HttpFailure::RedirectRefused, "Redirect refused: " + detail};
    case CURLE_GOT_NOTHING: return {HttpFailure::Dropped, "No answer: " + detail};
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return {HttpFailure::Dropped, "Connection lost: " + detail};
    case CURLE_PARTIAL_FILE: return {HttpFailure::Dropped, "Incomplete answer: " + detail};
    // TLS failures read well as libcurl words them ("SSL certificate problem: ...").
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return {HttpFailure::Untrusted, detail};
    default: return {HttpFailure::Failed, detail};
  }
}

}  // namespace platform::net
