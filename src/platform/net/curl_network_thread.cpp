#include "platform/net/curl_network_thread.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace platform::net {
namespace {

// How long the thread sleeps with nothing to do; a job or the end wakes it at once.
constexpr int kIdleWaitMs = 1000;

}  // namespace

ErrorOr<std::unique_ptr<CurlNetworkThread>> CurlNetworkThread::start(TransferSettings settings) {
  CURLM* multi = curl_multi_init();
  if (multi == nullptr) return Error{"libcurl cannot start: no multi handle"};
  return std::unique_ptr<CurlNetworkThread>(new CurlNetworkThread(std::move(settings), multi));
}

CurlNetworkThread::CurlNetworkThread(TransferSettings settings, CURLM* multi)
    : settings_(std::move(settings)), multi_(multi) {
  // The thread, and the resolver threads libcurl starts from it, block every signal, so that a
  // signal for the process (a shutdown request) reaches the frame thread as before.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    curl_multi_cleanup(multi_);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

CurlNetworkThread::~CurlNetworkThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_);
  thread_.join();
  curl_multi_cleanup(multi_);
}

void CurlNetworkThread::submit(std::vector<TransferJob>& jobs) {
  {
    std::lock_guard lock(mutex_);
    for (TransferJob& job : jobs) inbox_.push_back(std::move(job));
  }
  curl_multi_wakeup(multi_);
}

void CurlNetworkThread::take(std::vector<TransferOutcome>& into) {
  // Never waits inside a frame for the thread, which may have been preempted while it held the
  // lock: what it publishes is taken at the next poll.
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock) return;
  for (TransferOutcome& outcome : outbox_) into.push_back(std::move(outcome));
  outbox_.clear();
}

void CurlNetworkThread::wait_for_outcome(double seconds) {
  std::unique_lock lock(mutex_);
  outcome_ready_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !outbox_.empty(); });
}

void CurlNetworkThread::run() {
  std::vector<TransferJob> jobs;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      jobs.swap(inbox_);
    }
    for (TransferJob& job : jobs) start(std::move(job));
    jobs.clear();
    if (!running_.empty()) step();
    publish();
    // Returns when a socket is ready, when libcurl's next timeout is due, or on a wakeup (a new
    // job, the end), whichever comes first.
    curl_multi_poll(multi_, nullptr, 0, kIdleWaitMs, nullptr);
  }
  // Each transfer set CURLOPT_QUICK_EXIT, so a lookup still in flight is left to finish on its
  // own thread instead of being waited for here.
  for (auto& transfer : running_) curl_multi_remove_handle(multi_, transfer->easy());
  running_.clear();
}

void CurlNetworkThread::start(TransferJob job) {
  auto request = std::make_shared<HttpRequest>();
  request->method = std::move(job.method);
  request->url = std::move(job.url);
  active_.push_back({job.id, request});
  auto transfer = std::make_unique<CurlTransfer>(request, request->url, job.scheme, std::move(job.body), settings_);
  if (auto added = add(transfer); !added) transfer->fail(HttpFailure::Failed, added.error().message);
  collect_done();
}

// Starts a transfer and takes it over; on failure the transfer stays the caller's.
ErrorOr<void> CurlNetworkThread::add(std::unique_ptr<CurlTransfer>& transfer) {
  if (transfer->setup_result() != CURLE_OK)
    return Error{std::string("HTTP client set-up failed: ") + curl_easy_strerror(transfer->setup_result())};
  const CURLMcode rc = curl_multi_add_handle(multi_, transfer->easy());
  if (rc != CURLM_OK) return Error{std::string("HTTP client set-up failed: ") + curl_multi_strerror(rc)};
  running_.push_back(std::move(transfer));
  return {};
}

void CurlNetworkThread::step() {
  int still_running = 0;
  const CURLMcode rc = curl_multi_perform(multi_, &still_running);
  if (rc != CURLM_OK) {
    const std::string error = std::string("HTTP client failure: ") + curl_multi_strerror(rc);
    for (auto& transfer : running_) {
      curl_multi_remove_handle(multi_, transfer->easy());
      transfer->fail(HttpFailure::Failed, error);
    }
    running_.clear();
  } else {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE) complete(message->easy_handle, message->data.result);
    }
  }
  collect_done();
}

// A GET's next hop, when its answer is a redirect; true when the request goes on there.
bool CurlNetworkThread::follow(CurlTransfer& done, Scheme from) {
  const std::string target = done.redirect_target();
  if (target.empty()) return false;
  const std::shared_ptr<HttpRequest> request = done.shared_request();
  if (done.hops() >= kMaxRedirects) {
    done.fail(HttpFailure::RedirectRefused, "Too many redirects: more than " + std::to_string(kMaxRedirects));
    return true;
  }
  const ErrorOr<Scheme> scheme = redirect_scheme(from, target);
  if (!scheme) {
    done.fail(HttpFailure::RedirectRefused, scheme.error().message);
    return true;
  }
  auto next =
      std::make_unique<CurlTransfer>(request, target, scheme.value(), std::string(), settings_, done.hops() + 1);
  if (auto added = add(next); !added) done.fail(HttpFailure::Failed, added.error().message);
  return true;
}

void CurlNetworkThread::complete(CURL* easy, CURLcode result) {
  auto it = std::find_if(running_.begin(), running_.end(), [easy](const auto& t) { return t->easy() == easy; });
  if (it == running_.end()) return;
  curl_multi_remove_handle(multi_, easy);
  std::unique_ptr<CurlTransfer> done = std::move(*it);
  running_.erase(it);
  // The rule of the request's own address holds for every hop after it.
  const Scheme from = address_scheme(done->request().url).value();
  if (result != CURLE_OK || !follow(*done, from)) done->finish(result);
  // Collected at once, so that outcomes keep the order their transfers completed in.
  collect_done();
}

void CurlNetworkThread::collect_done() {
  std::erase_if(active_, [this](Active& a) {
    if (!a.request->done) return false;
    HttpRequest& r = *a.request;
    finished_.push_back({a.id, r.success, r.failure, r.status, std::move(r.body), std::move(r.error)});
    return true;
  });
}

void CurlNetworkThread::publish() {
  if (finished_.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (TransferOutcome& outcome : finished_) outbox_.push_back(std::move(outcome));
  }
  finished_.clear();
  outcome_ready_.notify_all();
}

}  // namespace platform::net
