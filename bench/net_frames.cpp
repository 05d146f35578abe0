// Frame durations of the app on the real clock while its network partners misbehave.
//
// Each case runs the app's own screen (bench_app.h) with the real curl client for a few
// seconds at 60 fps: the main screen's five GETs go out in the first frame and a withdrawal's
// notice POST in the second. Every run_frame is timed; a row gives the frames run, the median,
// p99 and longest frame, how many frames took over 17 ms, and how long the app's end took with
// the transfers still in flight (or, for the DNS cases, still resolving).
//
//   net_frames [SECONDS]    (default 4 seconds a case)
//
// Slow DNS is a resolver that takes its time: this executable's own getaddrinfo() answers the
// name slow-dns.test (as 127.0.0.1) only after kDnsDelay, and passes every other name on.

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_app.h"
#include "partner_process.h"
#include "platform/free_memory.h"
#include "platform/log.h"
#include "platform/net/curl_http_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using partners::testing::PartnerProcess;

constexpr std::string_view kSlowHost = "slow-dns.test";
constexpr auto kDnsDelay = std::chrono::seconds(3);
std::atomic<int> g_slow_lookups{0};

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
  using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  static const Real real = [] {
    void* symbol = dlsym(RTLD_NEXT, "getaddrinfo");
    Real f = nullptr;
    std::memcpy(&f, &symbol, sizeof f);
    return f;
  }();
  if (node != nullptr && std::string_view(node) == kSlowHost) {
    ++g_slow_lookups;
    std::this_thread::sleep_for(kDnsDelay);
    node = "127.0.0.1";
  }
  return real(node, service, hints, res);
}

namespace {

// A loopback port that accepts connections and never sends a byte: a TLS handshake to it waits
// for the server's answer until the client gives up.
class SilentPeer {
 public:
  SilentPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { accept_all(); });
  }
  ~SilentPeer() {
    stop_ = true;
    thread_.join();
    for (int fd : accepted_) ::close(fd);
    ::close(listener_);
  }
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;
  int port() const { return port_; }

 private:
  void accept_all() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) accepted_.push_back(fd);
    }
  }
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<int> accepted_;
  std::thread thread_;
};

// A loopback port nothing listens on.
int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(fd);
  if (!bound) {
    std::perror("closed_port");
    std::abort();
  }
  return ntohs(address.sin_port);
}

class CountingSink final : public platform::LogSink {
 public:
  void write(std::string_view line) override {
    ++lines;
    last = line;
  }
  int lines = 0;
  std::string last;
};

struct Case {
  std::string name;
  std::string base;  // content server and notice relay
  platform::net::CurlHttpOptions http;
  double end_after_seconds = 0;  // 0: run the whole time
};

struct Row {
  std::size_t frames = 0;
  double first_ms = 0;
  double median_us = 0;
  double p99_us = 0;
  double max_ms = 0;
  int over_17ms = 0;
  double end_ms = 0;
  int log_lines = 0;
  std::string last_log;
};

double at(const std::vector<double>& sorted, double q) {
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
}

Row run_case(const Case& c, double seconds) {
  bench::AppSettings settings;
  settings.content_base = c.base;
  settings.relay_base = c.base;
  settings.clock = platform::ClockMode::System;
  bench::BenchApp app(std::make_unique<platform::net::CurlHttpClient>(c.http), settings);
  if (!app.error().empty()) throw std::runtime_error(app.error());
  auto sink = std::make_shared<CountingSink>();
  app.log().add_sink(sink);
  platform::Runtime& rt = app.runtime();
  const std::uint32_t amount = rt.scene().find("amount").index();
  platform::Component* withdrawal = rt.find_component("Withdrawscript");
  if (withdrawal == nullptr) throw std::runtime_error("no Withdrawscript on the screen");

  const double run_for = c.end_after_seconds > 0 ? c.end_after_seconds : seconds;
  const auto period = std::chrono::nanoseconds(platform::kNsPerSecond / 60);
  std::vector<double> ms;
  const auto start = Clock::now();
  for (std::int64_t k = 0;; ++k) {
    const auto due = start + k * period;
    if (std::chrono::duration<double>(due - start).count() >= run_for) break;
    std::this_thread::sleep_until(due);
    if (k == 1) {  // the withdrawal: its notice goes out in this frame
      rt.post(platform::TextEditEvent{amount, "10"});
      rt.post(platform::DeferredCall{[&rt, withdrawal] { rt.call_operation(*withdrawal, "WithdrawalPayment"); }});
    }
    const auto t0 = Clock::now();
    rt.run_frame(std::chrono::duration_cast<std::chrono::nanoseconds>(t0 - start).count());
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  Row row;
  row.frames = ms.size();
  row.first_ms = ms.front();
  row.over_17ms = static_cast<int>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 17.0; }));
  row.log_lines = sink->lines;
  row.last_log = sink->last;
  std::sort(ms.begin(), ms.end());
  row.median_us = at(ms, 0.5) * 1000;
  row.p99_us = at(ms, 0.99) * 1000;
  row.max_ms = ms.back();
  const auto t0 = Clock::now();
  app.end();
  row.end_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "usage: net_frames [SECONDS]\n");
    return 2;
  }
  platform::share_one_heap();  // as qzt-miner runs: the frame and the network thread on one heap
  try {
    PartnerProcess stalled({"--delay", "3600", "--quiet"});
    PartnerProcess trickle({"--trickle", "--quiet"});
    SilentPeer silent;
    const std::string closed = "https://127.0.0.1:" + std::to_string(closed_port());
    const std::string silent_base = "https://127.0.0.1:" + std::to_string(silent.port());
    const std::string slow_dns_base = "https://" + std::string(kSlowHost) + ":" + std::to_string(stalled.port());

    platform::net::CurlHttpOptions partner_ca;
    partner_ca.ca_file = stalled.ca_file();
    platform::net::CurlHttpOptions trickle_ca;
    trickle_ca.ca_file = trickle.ca_file();
    platform::net::CurlHttpOptions system_ca;  // no extra CA: libcurl's bundle and the hashed folder
    platform::net::CurlHttpOptions short_connect = partner_ca;
    short_connect.connect_timeout = std::chrono::milliseconds(1000);

    const std::vector<Case> cases = {
        {"answers held back (--delay 3600)", stalled.base_url(), partner_ca},
        {"bodies trickle a byte a second (--trickle)", trickle.base_url(), trickle_ca},
        {"closed port", closed, partner_ca},
        {"peer accepts, TLS never answered", silent_base, partner_ca},
        {"same, system CAs only", silent_base, system_ca},
        {"DNS takes 3 s, then answers held back", slow_dns_base, partner_ca},
        {"DNS takes 3 s, connect timeout 1 s", slow_dns_base, short_connect},
        {"DNS takes 3 s, app ends after 0.5 s", slow_dns_base, partner_ca, 0.5},
    };
    std::printf("%-44s %6s %9s %10s %9s %9s %9s %8s  %s\n", "case", "frames", "first_ms", "median_us", "p99_us",
                "max_ms", ">17ms", "end_ms", "log lines (last)");
    int over = 0;
    double longest = 0;
    for (const Case& c : cases) {
      const Row r = run_case(c, seconds);
      over += r.over_17ms;
      longest = std::max(longest, r.max_ms);
      std::printf("%-44s %6zu %9.2f %10.1f %9.1f %9.2f %9d %8.1f  %d (%s)\n", c.name.c_str(), r.frames, r.first_ms,
                  r.median_us, r.p99_us, r.max_ms, r.over_17ms, r.end_ms, r.log_lines, r.last_log.c_str());
      std::fflush(stdout);
    }
    std::printf("slow lookups served: %d\n", g_slow_lookups.load());
    std::printf("frames over 17 ms in all cases: %d\n", over);
    std::printf("longest frame in all cases: %.2f ms\n", longest);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "net_frames: %s\n", e.what());
    return 1;
  }
  return 0;
}
