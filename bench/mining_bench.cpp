// The main screen's frame with sixteen R4 slots and a full profile: the refresh alone, and the
// whole frame (refresh, the tick once a second, the scheduler) on virtual time.
//
// Each iteration is timed on its own as well, so that besides Google Benchmark's mean the
// counters give the median and the 99th percentile of single frames (clock overhead included).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "mining/main_screen_fixture.h"

namespace {

using app::testing::MainScreen;

void fill(MainScreen& s) {
  for (int k = 1; k <= 16; ++k) s.set_slot(k, app::testing::kR4);
  s.set_float("balbit", 1234.56789f);
  s.set_float("miner9", 16);
  s.prefs().set_string("name", "Ada Margaret Quill");
  s.prefs().set_string("email", "ada.margaret.quill@example.test");
  s.prefs().set_string("wallet", "QZT1f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1");
  s.prefs().set_string("tag", "memo-774411");
  s.step();  // start-up: cards, the first tick
}

template <class Frame>
void run_sampled(benchmark::State& state, Frame&& frame) {
  std::vector<double> ns;
  ns.reserve(1 << 20);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    const auto t1 = std::chrono::steady_clock::now();
    ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
  }
  std::sort(ns.begin(), ns.end());
  if (ns.empty()) return;
  state.counters["median_ns"] = ns[ns.size() / 2];
  state.counters["p99_ns"] = ns[ns.size() * 99 / 100];
}

void BM_Refresh(benchmark::State& state) {
  MainScreen s;
  fill(s);
  app::Mainscript& script = s.script();
  run_sampled(state, [&] { script.update(); });
}

void BM_WholeFrame(benchmark::State& state) {
  MainScreen s;
  fill(s);
  run_sampled(state, [&] { s.step(); });
}

double p99(const std::vector<double>& v) {
  std::vector<double> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
}

BENCHMARK(BM_Refresh)->Repetitions(10)->ComputeStatistics("p99", p99)->ReportAggregatesOnly(true);
BENCHMARK(BM_WholeFrame)->Repetitions(10)->ComputeStatistics("p99", p99)->ReportAggregatesOnly(true);

}  // namespace
