#pragma once
// The HTTP client of real runs: libcurl's multi interface on a network thread of its own.
//
// Connecting, TLS handshakes and reads run on that thread, so no frame waits for them. A request
// goes out at the first poll() after it was made, never before. The app's requests are only ever
// touched on the thread that calls get(), post_form() and poll(): poll() never blocks, and marks
// done the requests whose transfers finished, in the order they finished. TLS peer and host verification are always on;
// no option turns them off. Only http:// and https:// addresses are accepted. A GET follows at most five redirects,
// each hop under the rule of the first address (https, or http only to a loopback host; never from https to http); a
// POST follows none, so a redirect answer fails it. A body over kMaxDocumentBytes fails.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/error_or.h"
#include "platform/http.h"

namespace platform::net {

inline constexpr std::size_t kMaxDocumentBytes = 8 * 1024 * 1024;
inline constexpr long kMaxRedirects = 5;

struct CurlHttpOptions {
  // A PEM file of CA certificates trusted in addition to the system's (a local partner's CA).
  std::string ca_file;
  // The system's hashed CA folder, trusted next to `ca_file`; empty: libcurl's built-in one.
  std::string system_ca_path;
  std::string user_agent = "qzt-miner/0.1";
  std::chrono::milliseconds connect_timeout{15'000};
  std::chrono::milliseconds transfer_timeout{120'000};
  // "host:port:address" entries that send a host name to a fixed address without asking DNS;
  // tests use it to reach the loopback server under a name its certificate does not carry.
  std::vector<std::string> resolve;
};

class CurlHttpClient final : public HttpClient {
 public:
  // Fails when libcurl cannot start or `ca_file` is not a readable PEM file.
  static ErrorOr<std::unique_ptr<CurlHttpClient>> create(CurlHttpOptions options = {});
  // As create(), throwing std::runtime_error instead: only for tests and benchmarks, which stop
  // there.
  explicit CurlHttpClient(CurlHttpOptions options = {});
  ~CurlHttpClient() override;                      // transfers still running end as failed ("Cancelled ...")
  CurlHttpClient(const CurlHttpClient&) = delete;  // owns libcurl handles
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  std::shared_ptr<HttpRequest> get(const std::string& url) override;
  std::shared_ptr<HttpRequest> post_form(const std::string& url, const std::vector<FormField>& fields) override;
  void poll() override;
  bool busy() const override;
  // Blocks at most `seconds` until a transfer has finished and waits for the next poll().
  void wait(double seconds) override;

 private:
  struct Impl;
  explicit CurlHttpClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::net
