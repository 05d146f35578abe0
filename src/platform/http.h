#pragma once
// The HTTP client seen by the app: requests that a routine awaits, polled by the frame loop.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FormField {
  std::string name;
  std::string value;
};

// Why a transfer failed, for a caller to decide by; the error description says it for people.
enum class HttpFailure : std::uint8_t {
  None,             // it succeeded
  Status,           // an answer came with an HTTP error status; the body is the answer's
  Unreachable,      // the host name could not be resolved, or nothing took the connection
  Untrusted,        // the peer's certificate could not be verified for its name
  TimedOut,         // no whole answer in the time the client allows
  Dropped,          // the connection broke off before a whole answer came
  TooLarge,         // the answer is larger than the client takes
  RedirectRefused,  // a redirect the address rules do not allow, too many of them, or one for a POST
  Cancelled,        // the client shut down before the transfer ended
  Invalid,          // an address the client does not take
  Failed,           // anything else: the client's own set-up, a local error storing the answer
};

// "unreachable", ...: the names a client written in another language reports a failure by.
std::string_view http_failure_name(HttpFailure failure);
// The failure of that name; Failed for a name that is none of them.
HttpFailure http_failure_named(std::string_view name);

// One request's outcome. The client fills it in while polling; `done` turns true once.
struct HttpRequest {
  std::string method;  // "GET" or "POST"
  std::string url;
  bool done = false;
  // Completed without a connection error, without an HTTP error status and without an error in
  // handling the received data.
  bool success = false;
  HttpFailure failure = HttpFailure::None;  // None exactly when `success`, once done
  long status = 0;                          // the HTTP status, 0 when no answer arrived
  std::string body;                         // the answer's body as UTF-8 text; empty when no answer arrived
  std::string error;                        // a description a person can read; empty on success
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual std::shared_ptr<HttpRequest> get(const std::string& url) = 0;
  // POST of the fields, in order, as an application/x-www-form-urlencoded UTF-8 body.
  virtual std::shared_ptr<HttpRequest> post_form(const std::string& url, const std::vector<FormField>& fields) = 0;
  // Moves every transfer on without blocking and marks the requests that completed.
  virtual void poll() = 0;
  // True while some request has not completed.
  virtual bool busy() const = 0;
  // Blocks at most `seconds` until some transfer has something to do (for tools that settle).
  virtual void wait(double seconds) = 0;
};

// A client for runs without a network partner: every request fails at the next poll.
class OfflineHttpClient final : public HttpClient {
 public:
  std::shared_ptr<HttpRequest> get(const std::string& url) override;
  std::shared_ptr<HttpRequest> post_form(const std::string& url, const std::vector<FormField>& fields) override;
  void poll() override;
  bool busy() const override { return !pending_.empty(); }
  void wait(double) override {}

 private:
  std::vector<std::shared_ptr<HttpRequest>> pending_;
};

}  // namespace platform
