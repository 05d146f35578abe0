#pragma once
// One libcurl transfer: its easy handle, what it receives, and how it ends. Internal to the
// curl client.

#include <curl/curl.h>

#include <memory>
#include <string>

#include "platform/http.h"
#include "platform/net/curl_address.h"
#include "platform/net/curl_http_client.h"

namespace platform::net {

struct TransferSettings {
  const CurlHttpOptions* options = nullptr;
  std::string system_ca_path;  // resolved: never empty
};

class CurlTransfer {
 public:
  // `body` is the POST body (the method says whether there is one). `url` is the request's own
  // address, or where a redirect of it leads; `hops` how many redirects led here.
  CurlTransfer(std::shared_ptr<HttpRequest> request, std::string url, Scheme scheme, std::string body,
               const TransferSettings& settings, int hops = 0);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;  // libcurl keeps pointers into it
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // CURLE_OK when the handle is ready to be added to a multi handle.
  CURLcode setup_result() const { return setup_; }
  CURL* easy() const { return easy_; }
  HttpRequest& request() const { return *request_; }
  const std::shared_ptr<HttpRequest>& shared_request() const { return request_; }
  int hops() const { return hops_; }
  // Where a completed GET's redirect answer leads, or empty when it is no redirect to follow.
  std::string redirect_target() const;

  // Fills in the request from libcurl's result and what arrived, and marks it done.
  void finish(CURLcode result);
  // Marks the request done as failed for `why`, with `error` for people, without an answer.
  void fail(HttpFailure why, std::string error);

 private:
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  struct Failure {
    HttpFailure why;
    std::string error;
  };
  Failure describe_failure(CURLcode result) const;

  std::shared_ptr<HttpRequest> request_;
  std::string url_;  // libcurl reads it in place
  int hops_ = 0;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  curl_slist* resolve_ = nullptr;
  std::string post_body_;  // libcurl reads it in place while sending
  std::string received_;
  std::string status_line_;  // of the last response, as received
  bool too_large_ = false;
  CURLcode setup_ = CURLE_OK;
  char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace platform::net
