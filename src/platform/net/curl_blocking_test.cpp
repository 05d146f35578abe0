// What the curl client must never do inside a frame: wait for a DNS lookup that the transfer no
// longer needs (after a timeout, at the app's end), or parse libcurl's default CA bundle when a
// connection starts. Either holds a frame up for as long as it takes.
//
// This executable answers two library calls itself, for every thread:
//   getaddrinfo("held-dns.test") blocks until the test releases it, then resolves 127.0.0.1;
//   fopen() and fopen64() note each path they open, then open it as usual.
// The assertions are about order (the request ended while its lookup was still held), not time;
// a watchdog releases a held lookup after a while only so that a failing test ends.

#include <curl/curl.h>
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "partner_process.h"
#include "platform/net/curl_http_client.h"

namespace {

constexpr std::string_view kHeldHost = "held-dns.test";

template <class F>
F next_symbol(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  F f = nullptr;
  std::memcpy(&f, &symbol, sizeof f);
  return f;
}

// Lookups of kHeldHost wait here until release().
class LookupGate {
 public:
  void enter() {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    --entered_;
    changed_.notify_all();
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool released() {
    std::lock_guard lock(mutex_);
    return released_;
  }
  // Waits until `n` lookups are held (or `limit` passes); true when they are.
  bool wait_held(int n, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return entered_ >= n; });
  }
  // Waits until every held lookup has gone on after a release.
  bool wait_all_gone(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return entered_ == 0; });
  }
  void reset() {
    std::lock_guard lock(mutex_);
    released_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0;
  bool released_ = false;
};

LookupGate g_gate;

std::mutex g_opened_mutex;
std::vector<std::string> g_opened;

void note_open(const char* path) {
  if (path == nullptr) return;
  std::lock_guard lock(g_opened_mutex);
  g_opened.emplace_back(path);
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
  using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  static const Real real = next_symbol<Real>("getaddrinfo");
  if (node != nullptr && std::string_view(node) == kHeldHost) {
    g_gate.enter();
    node = "127.0.0.1";
  }
  return real(node, service, hints, res);
}

extern "C" FILE* fopen(const char* path, const char* mode) {
  using Real = FILE* (*)(const char*, const char*);
  static const Real real = next_symbol<Real>("fopen");
  note_open(path);
  return real(path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
  using Real = FILE* (*)(const char*, const char*);
  static const Real real = next_symbol<Real>("fopen64");
  note_open(path);
  return real(path, mode);
}

namespace platform::net {
namespace {

using partners::testing::PartnerProcess;
using ::testing::Contains;
using ::testing::Not;
using ::testing::StartsWith;

// Releases the gate after `limit` unless cancelled first.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!cancelled_.wait_for(lock, limit, [this] { return cancel_; })) g_gate.release();
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      cancel_ = true;
    }
    cancelled_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable cancelled_;
  bool cancel_ = false;
  std::thread thread_;
};

class CurlBlocking : public ::testing::Test {
 protected:
  void SetUp() override { g_gate.reset(); }
  void TearDown() override {
    // The resolver threads left behind finish their lookups and clean up after themselves.
    g_gate.release();
    EXPECT_TRUE(g_gate.wait_all_gone(std::chrono::seconds(10)));
  }
  const std::string url_ = "http://" + std::string(kHeldHost) + ":9/vantorminer/supply.txt";
};

TEST_F(CurlBlocking, ATimeoutWhileResolvingEndsTheRequestWithoutWaitingForTheLookup) {
  CurlHttpOptions options;
  options.connect_timeout = std::chrono::milliseconds(200);
  CurlHttpClient client(options);
  Watchdog watchdog(std::chrono::seconds(15));
  auto request = client.get(url_);
  while (!request->done && !g_gate.released()) {
    client.wait(0.02);
    client.poll();
  }
  EXPECT_FALSE(g_gate.released()) << "poll() waited for the lookup to finish";
  ASSERT_TRUE(request->done);
  EXPECT_THAT(request->error, StartsWith("Timeout: "));
}

TEST_F(CurlBlocking, TheClientsEndDoesNotWaitForALookupInFlight) {
  Watchdog watchdog(std::chrono::seconds(15));
  std::shared_ptr<HttpRequest> request;
  {
    CurlHttpClient client;
    request = client.get(url_);
    while (!g_gate.wait_held(1, std::chrono::seconds(0))) {
      client.wait(0.02);
      client.poll();
      ASSERT_FALSE(g_gate.released()) << "the lookup never started";
    }
  }
  EXPECT_FALSE(g_gate.released()) << "the client's end waited for the lookup to finish";
  ASSERT_TRUE(request->done);
  EXPECT_THAT(request->error, StartsWith("Cancelled"));
}

std::vector<std::string> opened_since(std::size_t from) {
  std::lock_guard lock(g_opened_mutex);
  return {g_opened.begin() + static_cast<std::ptrdiff_t>(from), g_opened.end()};
}

std::size_t opened_now() {
  std::lock_guard lock(g_opened_mutex);
  return g_opened.size();
}

// libcurl's built-in bundle, the file that holds every system CA.
std::string default_bundle() {
  std::string path;
  if (CURL* easy = curl_easy_init()) {
    char* built_in = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &built_in) == CURLE_OK && built_in != nullptr) path = built_in;
    curl_easy_cleanup(easy);
  }
  return path;
}

std::shared_ptr<HttpRequest> fetch(CurlHttpClient& client, const std::string& url) {
  auto request = client.get(url);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!request->done && std::chrono::steady_clock::now() < deadline) {
    client.wait(0.05);
    client.poll();
  }
  return request;
}

TEST_F(CurlBlocking, ConnectionsTakeSystemCasFromTheFolderNeverParsingTheDefaultBundle) {
  const std::string bundle = default_bundle();
  if (bundle.empty() || !std::filesystem::exists(bundle)) GTEST_SKIP() << "libcurl names no CA bundle here";
  PartnerProcess partner;
  const std::string url = partner.base_url() + "/vantorminer/supply.txt";

  // The control: given as the extra CA file, the bundle is read when the connection starts, so
  // this executable sees the reads that OpenSSL makes.
  CurlHttpOptions with_bundle;
  with_bundle.ca_file = bundle;
  CurlHttpClient control(with_bundle);
  std::size_t mark = opened_now();
  EXPECT_FALSE(fetch(control, url)->success) << "the partner's CA is in no system bundle";
  EXPECT_THAT(opened_since(mark), Contains(bundle));

  CurlHttpClient system_only;
  mark = opened_now();
  auto request = fetch(system_only, url);
  ASSERT_TRUE(request->done);
  EXPECT_THAT(request->error, StartsWith("SSL certificate problem: ")) << "verified, and refused";
  EXPECT_THAT(opened_since(mark), Not(Contains(bundle)));
}

}  // namespace
}  // namespace platform::net
