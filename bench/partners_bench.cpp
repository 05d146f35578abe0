// What peers on the network can do to qzt-partners, measured on loopback (every peer sends to
// 127.0.0.1 only, a bounded number of times):
//   BM_ProbeWithSlowPeers   a new https client's whole GET while 64 peers, from 64 loopback
//                           addresses, trickle a TLS ClientHello a byte every 5 s
//   BM_HeaderFlood          one connection sending short headers without end (up to 32 MiB):
//                           bytes taken before the server refused, its peak memory afterwards
//   BM_LargePostFlood       200 posts of 1 MiB of text/plain to the relay: notices.jsonl after
// QZT_PARTNERS=path/to/another/qzt-partners runs them against another build.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "partner_process.h"
#include "platform/net/curl_http_client.h"
#include "raw_connection.h"

namespace {

using namespace std::chrono_literals;
using partners::testing::PartnerProcess;
using partners::testing::RawConnection;

// The peak resident size of a process, in KiB, from /proc.
double peak_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6));
  return 0;
}

void BM_ProbeWithSlowPeers(benchmark::State& state) {
  PartnerProcess partner({"--quiet"});
  const std::string hello = std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + std::string(32, '*');
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 64; ++i) {
    slow.push_back(std::make_unique<RawConnection>(partner.port(), "127.0.0." + std::to_string(2 + i)));
    slow.back()->send(hello.substr(0, 1), 1s);
  }
  auto next_byte = std::chrono::steady_clock::now() + 5s;
  std::size_t sent = 1;
  platform::net::CurlHttpOptions options;
  options.ca_file = partner.ca_file();
  double worst = 0;
  for (auto _ : state) {
    platform::net::CurlHttpClient client(options);  // a new connection each time
    const auto start = std::chrono::steady_clock::now();
    auto probe = client.get(partner.base_url() + "/vantorminer/info.txt");
    while (!probe->done) {
      client.wait(0.01);
      client.poll();
    }
    worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!probe->success) state.SkipWithError(("the probe failed: " + probe->error).c_str());
    if (std::chrono::steady_clock::now() >= next_byte && sent < hello.size()) {
      for (auto& peer : slow) peer->send(hello.substr(sent, 1), 1s);
      ++sent;
      next_byte += 5s;
    }
  }
  int connected = 0;
  for (auto& peer : slow) connected += peer->closed_by_server(0ms) ? 0 : 1;
  state.counters["slow_peers_connected"] = connected;
  state.counters["worst_probe_s"] = worst;
}
BENCHMARK(BM_ProbeWithSlowPeers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_HeaderFlood(benchmark::State& state) {
  PartnerProcess partner({"--http", "--quiet"});
  const double before = peak_kib(partner.pid());
  std::string batch;
  for (int i = 0; i < 2000; ++i) batch += "X-Flood-" + std::to_string(i) + ": v\r\n";
  double taken = 0;
  for (auto _ : state) {
    RawConnection peer(partner.port());
    peer.send("GET /vantorminer/info.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    std::size_t sent = 0;
    while (sent < 32u << 20 && peer.send(batch, 5s)) sent += batch.size();
    taken = static_cast<double>(sent);
    peer.closed_by_server(10s);
  }
  state.counters["bytes_sent_before_refusal"] = taken;
  state.counters["peak_kib_before"] = before;
  state.counters["peak_kib_after"] = peak_kib(partner.pid());
}
BENCHMARK(BM_HeaderFlood)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LargePostFlood(benchmark::State& state) {
  PartnerProcess partner({"--http", "--quiet"});
  const std::string body(1 << 20, 'x');
  const std::string head =
      "POST /mailondrell/mail.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
      "Content-Type: text/plain\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n";
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      RawConnection peer(partner.port());
      peer.send(head + body, 5s);
      peer.read_all(10s);
    }
  }
  std::error_code none;
  const auto size = std::filesystem::file_size(partner.notices_file(), none);
  state.counters["notices_bytes"] = none ? 0.0 : static_cast<double>(size);
}
BENCHMARK(BM_LargePostFlood)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
