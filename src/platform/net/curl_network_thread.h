#pragma once
// The thread that runs the curl client's transfers. It owns libcurl's multi handle and every
// easy handle, so connecting, TLS handshakes, certificate checks and reads all happen there and
// never inside a frame. The frame thread hands it jobs and takes back outcomes through the two
// queues below; nothing else is shared. Internal to the curl client.

#include <curl/curl.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/error_or.h"
#include "platform/http.h"
#include "platform/net/curl_transfer.h"

namespace platform::net {

struct TransferJob {
  std::uint64_t id = 0;
  std::string method;  // "GET" or "POST"
  std::string url;     // an address address_scheme() accepted
  Scheme scheme = Scheme::Https;
  std::string body;  // the POST body
};

// How a job ended, as a request's fields.
struct TransferOutcome {
  std::uint64_t id = 0;
  bool success = false;
  HttpFailure failure = HttpFailure::None;
  long status = 0;
  std::string body;
  std::string error;
};

class CurlNetworkThread {
 public:
  // Starts the thread. `settings.options` must outlive it. Fails when libcurl gives no multi
  // handle.
  static ErrorOr<std::unique_ptr<CurlNetworkThread>> start(TransferSettings settings);
  // Stops the thread at once; transfers still running end without an outcome.
  ~CurlNetworkThread();
  CurlNetworkThread(const CurlNetworkThread&) = delete;  // its thread points at it
  CurlNetworkThread& operator=(const CurlNetworkThread&) = delete;

  // Hands the jobs over, in order.
  void submit(std::vector<TransferJob>& jobs);
  // Moves the outcomes that arrived since the last call to the end of `into`, in the order
  // their transfers completed; none when the thread holds the queues at that moment.
  void take(std::vector<TransferOutcome>& into);
  // Blocks at most `seconds` until an outcome is waiting to be taken.
  void wait_for_outcome(double seconds);

 private:
  // A job's request as the transfers fill it in, until it is done.
  struct Active {
    std::uint64_t id = 0;
    std::shared_ptr<HttpRequest> request;
  };

  CurlNetworkThread(TransferSettings settings, CURLM* multi);
  void run();
  void start(TransferJob job);
  void step();
  ErrorOr<void> add(std::unique_ptr<CurlTransfer>& transfer);
  bool follow(CurlTransfer& done, Scheme from);
  void complete(CURL* easy, CURLcode result);
  void collect_done();
  void publish();

  TransferSettings settings_;
  CURLM* multi_ = nullptr;

  // Shared with the frame thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable outcome_ready_;
  std::vector<TransferJob> inbox_;
  std::vector<TransferOutcome> outbox_;
  bool stopping_ = false;

  // The thread's own.
  std::vector<std::unique_ptr<CurlTransfer>> running_;
  std::vector<Active> active_;
  std::vector<TransferOutcome> finished_;  // done in this step, not yet published

  std::thread thread_;  // last: it starts once everything it uses is in place
};

}  // namespace platform::net
