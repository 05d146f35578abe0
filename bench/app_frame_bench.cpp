// One frame of every component on the app's own screen, with sixteen occupied slots and a full
// profile (bench_app.h), and an HTTP client that never reaches a network.
//
// Frames run on virtual time at 60 fps, so one frame in sixty also runs the mining tick. Every
// frame is timed on its own; the counters give the median, p90, p99, p99.9 and the longest
// frame in nanoseconds, clock readings included (clock_ns: one pair of readings), and the median
// of the frames that ran the tick.
//
//   Offline:         the five fetches failed in the first frame, as with no network
//   FetchesWaiting:  the five fetches stay unanswered, their routines waiting all along

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench_app.h"
#include "platform/testing/fake_http.h"
#include "state/keys.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFps = 60;

double at(const std::vector<std::int64_t>& sorted, double q) {
  const auto i = static_cast<std::size_t>(q * static_cast<double>(sorted.size()));
  return static_cast<double>(sorted[std::min(sorted.size() - 1, i)]);
}

double clock_pair_ns() {
  std::vector<std::int64_t> ns(100000);
  for (auto& n : ns) {
    const auto t0 = Clock::now();
    const auto t1 = Clock::now();
    n = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
  }
  std::sort(ns.begin(), ns.end());
  return at(ns, 0.5);
}

void run(benchmark::State& state, std::unique_ptr<platform::HttpClient> http) {
  bench::BenchApp app(std::move(http));
  if (!app.error().empty()) {
    state.SkipWithError(app.error().c_str());
    return;
  }
  platform::Runtime& rt = app.runtime();
  std::int64_t frame = 0;
  auto step = [&] { rt.run_frame(frame++ * platform::kNsPerSecond / kFps); };
  step();  // start-up: the cards, the fetches, the first tick
  const std::size_t objects = rt.scene().slot_count();

  std::vector<std::int64_t> all;
  std::vector<std::int64_t> ticks;
  all.reserve(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    const bool tick = frame % kFps == 0;
    const auto t0 = Clock::now();
    step();
    const auto t1 = Clock::now();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
    all.push_back(ns);
    if (tick) ticks.push_back(ns);
  }
  // The run must have been the work it claims: the same screen, a balance that grew.
  if (rt.scene().slot_count() != objects) state.SkipWithError("objects were created while running");
  if (!(app.prefs().get_float(state::kBalance) > bench::kStartBalance)) state.SkipWithError("the balance did not grow");
  std::sort(all.begin(), all.end());
  std::sort(ticks.begin(), ticks.end());
  state.counters["median_ns"] = at(all, 0.5);
  state.counters["p90_ns"] = at(all, 0.9);
  state.counters["p99_ns"] = at(all, 0.99);
  state.counters["p999_ns"] = at(all, 0.999);
  state.counters["max_ns"] = static_cast<double>(all.back());
  if (!ticks.empty()) state.counters["tick_median_ns"] = at(ticks, 0.5);
  state.counters["clock_ns"] = clock_pair_ns();
}

void BM_AppFrameOffline(benchmark::State& state) { run(state, std::make_unique<platform::OfflineHttpClient>()); }

void BM_AppFrameFetchesWaiting(benchmark::State& state) {
  run(state, std::make_unique<platform::testing::FakeHttpClient>());
}

// 600,000 frames: ten thousand seconds of app time, ten thousand ticks.
BENCHMARK(BM_AppFrameOffline)->Iterations(600000);
BENCHMARK(BM_AppFrameFetchesWaiting)->Iterations(600000);

}  // namespace
