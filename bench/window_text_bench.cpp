// The window's text of any length. BM_WrapParagraph wraps one paragraph of N bytes (a fetched
// document without line breaks) as the painter and the layout measure it; BM_WrapDocument the
// same bytes in paragraphs of a few hundred. BM_DocumentFrame is one whole frame of the window
// (the ImGui frame built and drawn by the software renderer into a 420 x 860 surface) with a
// document of N bytes on the main screen (0: the app's own text), scrolled a little further
// each frame; its counters give the first frame after the document arrived, the median and the
// longest of the frames after that, in milliseconds.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_app.h"
#include "platform/testing/fake_http.h"
#include "shell/window/draw_kit.h"
#include "shell/window/font_book.h"
#include "shell/window/software_canvas.h"
#include "shell/window/ui_session.h"

namespace {

using namespace shell::window;

std::string words(std::size_t bytes, std::size_t paragraph) {
  static constexpr std::string_view kWords[] = {"QZT ",     "is ",     "the ", "coin ", "of ",     "remote ",
                                                "miners, ", "rented ", "by ",  "the ",  "second. "};
  std::string text;
  text.reserve(bytes + 16);
  std::size_t since_break = 0, k = 0;
  while (text.size() < bytes) {
    const std::string_view w = kWords[k++ % std::size(kWords)];
    text += w;
    since_break += w.size();
    if (paragraph > 0 && since_break >= paragraph) {
      text += "\n\n";
      since_break = 0;
    }
  }
  text.resize(bytes);
  return text;
}

void wrap(benchmark::State& state, std::size_t paragraph) {
  ImGuiContext* imgui = ImGui::CreateContext();
  FontBook book;
  if (const std::string error = book.build({{FontFamily::Sans, 13}}, 1); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string text = words(static_cast<std::size_t>(state.range(0)), paragraph);
  for (auto _ : state)
    benchmark::DoNotOptimize(draw::text_height(book.font({FontFamily::Sans, 13}), 340, text, true, 4));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  ImGui::DestroyContext(imgui);
}

void BM_WrapParagraph(benchmark::State& state) { wrap(state, 0); }
void BM_WrapDocument(benchmark::State& state) { wrap(state, 400); }
BENCHMARK(BM_WrapParagraph)->Arg(160 << 10)->Arg(1280 << 10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WrapDocument)->Arg(160 << 10)->Arg(1280 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_DocumentFrame(benchmark::State& state) {
  // The fetches stay unanswered, so that nothing replaces the document meanwhile.
  bench::BenchApp app(std::make_unique<platform::testing::FakeHttpClient>());
  if (!app.error().empty()) {
    state.SkipWithError(app.error().c_str());
    return;
  }
  platform::Runtime& rt = app.runtime();
  platform::TimeNs t = 0;
  rt.run_frame(t);
  const auto supply = rt.scene().find("supply");
  if (!supply) {
    state.SkipWithError("no supply document");
    return;
  }
  if (state.range(0) > 0) rt.scene().at(supply.index()).text = words(static_cast<std::size_t>(state.range(0)), 400);
  UiSession session(rt, nullptr);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 420, 860, 32, SDL_PIXELFORMAT_RGBA32);
  if (const std::string error = session.set_display(420, 860); !error.empty() || surface == nullptr) {
    state.SkipWithError("no display");
    return;
  }
  SoftwareCanvas canvas(session.imgui());
  canvas.attach(surface);
  float wheel = 0;
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    session.before_frame();
    rt.run_frame(t += platform::kNsPerSecond / 60);
    session.after_frame();
    if (session.take_fonts_changed()) canvas.fonts_changed();
    canvas.new_frame();
    session.pointer_moved(200, 600);
    session.wheel(wheel -= 0.01f);
    canvas.render(session.compose(1.0f / 60));
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["arrival_ms"] = ms.front();
  std::sort(ms.begin() + 1, ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["longest_ms"] = ms.back();
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_DocumentFrame)->Arg(0)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
