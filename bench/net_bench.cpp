// What the HTTP step adds to a frame: poll() with nothing to do, and with transfers waiting on a
// partner that holds its answers back. Also the cost of one GET on a kept-alive connection and
// of encoding a withdrawal notice.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "partner_process.h"
#include "platform/net/curl_http_client.h"
#include "platform/net/form_encoding.h"

namespace {

using partners::testing::PartnerProcess;
using platform::HttpRequest;
using platform::net::CurlHttpClient;
using platform::net::CurlHttpOptions;

CurlHttpOptions trusting(const PartnerProcess& partner) {
  CurlHttpOptions options;
  options.ca_file = partner.ca_file();
  return options;
}

void settle(CurlHttpClient& client, const std::shared_ptr<HttpRequest>& request) {
  while (!request->done) {
    client.wait(0.05);
    client.poll();
  }
}

// A partner that answers nothing for an hour, and `n` requests sent to it, connected and
// waiting for their answers.
struct Stalled {
  explicit Stalled(int n) : partner({"--delay", "3600", "--quiet"}), client(trusting(partner)) {
    for (int i = 0; i < n; ++i) requests.push_back(client.get(partner.base_url() + "/vantorminer/supply.txt"));
    for (int i = 0; i < 100; ++i) {  // connect and hand over the requests
      client.wait(0.01);
      client.poll();
    }
  }
  PartnerProcess partner;  // outlives the client, which cancels its transfers first
  CurlHttpClient client;
  std::vector<std::shared_ptr<HttpRequest>> requests;
};

void BM_PollIdle(benchmark::State& state) {
  CurlHttpClient client;
  for (auto _ : state) client.poll();
}
BENCHMARK(BM_PollIdle);

void BM_PollWithTransfersInFlight(benchmark::State& state) {
  Stalled stalled(static_cast<int>(state.range(0)));
  for (auto _ : state) stalled.client.poll();
  for (const auto& r : stalled.requests)
    if (r->done) state.SkipWithError("a stalled request completed");
}
BENCHMARK(BM_PollWithTransfersInFlight)->Arg(1)->Arg(5);

void BM_GetOnKeptAliveConnection(benchmark::State& state) {
  PartnerProcess partner({"--quiet"});
  CurlHttpClient client(trusting(partner));
  const std::string url = partner.base_url() + "/vantorminer/info.txt";
  settle(client, client.get(url));  // the TLS handshake, once
  for (auto _ : state) {
    auto request = client.get(url);
    settle(client, request);
    if (!request->success) state.SkipWithError(request->error.c_str());
  }
}
BENCHMARK(BM_GetOnKeptAliveConnection)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EncodeNotice(benchmark::State& state) {
  const std::vector<platform::FormField> fields = {
      {"apps", "someone@example.test"},
      {"uid", "Ondrell : QZT Vantor Miner"},
      {"coins", "25 QZT"},
      {"address", "0x52908400098527886E0F7030069857D2E4169EE7 + 12345"},
      {"miner", "SN: RFX123456789987654321<br>R1: 3<br>R2: 1<br>R3: 0<br>R4: 2<br>"}};
  for (auto _ : state) benchmark::DoNotOptimize(platform::net::form_encode(fields));
}
BENCHMARK(BM_EncodeNotice);

}  // namespace
