// The default decimal text of balances as the screens show them: every frame writes the balance
// twice (32-bit) and the start-up once (64-bit), so these sit on the frame's path.

#include <benchmark/benchmark.h>

#include <array>

#include "platform/text/numbers.h"

namespace {

using platform::text::Culture;

// A spread of balances: exponent form, five decimals, whole numbers, ties and large values.
constexpr std::array<float, 8> kFloatBalances = {0.00001f,  0.0006400001f, 0.12346f,  2.0f,
                                                 64.00008f, 1234.5625f,    12345.67f, 12345678.0f};
constexpr std::array<double, 8> kDoubleBalances = {0.00001,  0.00064, 0.12346,           2.0,
                                                   64.00008, 1234.56, 1234567890123.125, 1e15};

void BM_FloatText(benchmark::State& state) {
  const Culture culture = Culture::invariant_en_us();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::text::float_text(kFloatBalances[i], culture));
    i = (i + 1) % kFloatBalances.size();
  }
}
BENCHMARK(BM_FloatText);

void BM_DoubleText(benchmark::State& state) {
  const Culture culture = Culture::invariant_en_us();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::text::double_text(kDoubleBalances[i], culture));
    i = (i + 1) % kDoubleBalances.size();
  }
}
BENCHMARK(BM_DoubleText);

// One balance at a time, to see what the tie check costs where it runs.
void BM_FloatTextOf(benchmark::State& state) {
  const Culture culture = Culture::invariant_en_us();
  const float value = kFloatBalances[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(platform::text::float_text(value, culture));
}
BENCHMARK(BM_FloatTextOf)->DenseRange(0, kFloatBalances.size() - 1);

// The refresh of one frame: round the widened balance to five decimals, narrow it, show it.
void BM_BalanceRefresh(benchmark::State& state) {
  const Culture culture = Culture::invariant_en_us();
  float balance = 64.00008f;
  for (auto _ : state) {
    balance = static_cast<float>(platform::text::round_half_away(static_cast<double>(balance + 0.00001f), 5));
    benchmark::DoNotOptimize(platform::text::float_text(balance, culture));
  }
}
BENCHMARK(BM_BalanceRefresh);

}  // namespace
