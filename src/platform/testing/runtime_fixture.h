#pragma once
// A runtime on virtual time with an in-memory store, a memory log and a fake HTTP client.

#include <memory>

#include "platform/runtime.h"
#include "platform/testing/fake_http.h"

namespace platform::testing {

struct RuntimeFixture {
  MemoryPrefStore prefs;
  Log log;
  std::shared_ptr<MemorySink> lines = std::make_shared<MemorySink>();
  FakeHttpClient http;
  Random random{42};
  int fps = 60;
  std::unique_ptr<Runtime> runtime;

  explicit RuntimeFixture(LocalDateTime start = {2026, 12, 23, 14, 7, 0}) {
    log.add_sink(lines);
    make_runtime(start);
  }
  void make_runtime(LocalDateTime start = {2026, 12, 23, 14, 7, 0}) {
    RuntimeConfig config;
    config.prefs = &prefs;
    config.log = &log;
    config.http = &http;
    config.random = &random;
    config.start_local = start;
    config.settings["content-base"] = "https://content.test";
    config.settings["relay-base"] = "https://relay.test";
    runtime = std::make_unique<Runtime>(std::move(config));
    frame = 0;
  }
  // Runs frame k at k / fps seconds.
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime->run_frame(frame_time(frame++));
  }
  // Runs frames until virtual time reaches `seconds` after the start.
  void run_until(double seconds) {
    while (frame_time(frame) <= seconds_to_ns(seconds)) step();
  }
  TimeNs frame_time(std::int64_t k) const { return k * kNsPerSecond / fps; }
  std::int64_t frame = 0;
};

}  // namespace platform::testing
