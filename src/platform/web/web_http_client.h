#pragma once
// The HTTP client of the web build, over JavaScript (web_http.js): the browser's fetch, or in
// Node a helper process on Node's https, run while the client waits (a WebAssembly program
// cannot give the event loop a turn in the middle of a headless run).
//
// The same request object, limits and error texts as the native client: answers over 8 MiB
// fail, a connection has 15 s and a transfer 120 s, a GET follows at most five redirects and
// never from https to http, a POST follows none. poll() never blocks; completed requests are
// marked done in the order they completed.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"

namespace platform::web {

struct WebHttpOptions {
  // A PEM file of CA certificates trusted beside the system's (Node only; a browser has its own).
  std::string ca_file;
};

class WebHttpClient final : public HttpClient {
 public:
  explicit WebHttpClient(WebHttpOptions options = {});
  ~WebHttpClient() override;                     // transfers still running are dropped and their answers ignored
  WebHttpClient(const WebHttpClient&) = delete;  // its id names its transfers on the JS side
  WebHttpClient& operator=(const WebHttpClient&) = delete;

  std::shared_ptr<HttpRequest> get(const std::string& url) override;
  std::shared_ptr<HttpRequest> post_form(const std::string& url, const std::vector<FormField>& fields) override;
  void poll() override;
  bool busy() const override { return !pending_.empty(); }
  void wait(double seconds) override;

 private:
  std::shared_ptr<HttpRequest> start(std::string method, const std::string& url, const std::string& body);

  WebHttpOptions options_;
  int id_;
  int next_request_ = 1;
  std::map<int, std::shared_ptr<HttpRequest>> pending_;
};

}  // namespace platform::web
