// 100,000 frames of virtual time through the headless runner, as `frames 100000` in a script.

#include <benchmark/benchmark.h>

#include "probe_components.h"
#include "probe_services.h"
#include "script_input.h"
#include "shell/headless_runner.h"

namespace {

void HeadlessFrames(benchmark::State& state) {
  shell::HeadlessOptions options;
  options.settings.screen = runner_test::probe_screen_path();
  options.settings.now = platform::LocalDateTime{2026, 12, 23, 14, 7, 0};
  options.settings.seed = 1;
  const shell::AppServices services = runner_test::probe_services();
  const std::string script = "start\nframes " + std::to_string(state.range(0)) + "\n";
  for (auto _ : state) {
    runner_test::ScriptInput in(script);
    shell::StringTextOut out, err;
    const int status = shell::run_headless(options, runner_test::probe_catalogue(), services, {in.get(), out, err});
    if (status != 0) state.SkipWithError(err.str().c_str());
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HeadlessFrames)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
