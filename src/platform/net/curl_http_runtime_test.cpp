// The frame loop with the real client: frames go on while the partner stalls, and a routine
// waiting on the request resumes in the frame whose HTTP step finds it done, not before.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "partner_process.h"
#include "platform/net/curl_http_client.h"
#include "platform/runtime.h"

namespace platform::net {
namespace {

using partners::testing::PartnerProcess;

class Fetcher : public Component {
 public:
  static const ComponentClass& component_class() {
    static const ComponentClass c =
        ClassBuilder<Fetcher>("Fetcher").operation("Tick", &Fetcher::Tick, Access::Private).build();
    return c;
  }
  void start() override {
    rt().invoke_repeating(*this, "Tick", 0, 1);
    start_routine(Fetch(), "Fetch");
  }
  void update() override { ++updates; }
  void Tick() { ++ticks; }
  Routine Fetch() {
    request = rt().http().get(url);
    const auto r = co_await wait_for(request);
    resumed_at_frame = rt().frames_run();
    resumed_on = std::this_thread::get_id();
    done_when_resumed = r->done;
    body = r->body;
  }

  std::string url;
  std::shared_ptr<HttpRequest> request;
  int updates = 0;
  int ticks = 0;
  std::uint64_t resumed_at_frame = 0;
  bool done_when_resumed = false;
  std::thread::id resumed_on;
  std::string body;
};

TEST(CurlHttpRuntime, FramesGoOnWhileThePartnerStallsAndTheRoutineResumesAfterCompletion) {
  PartnerProcess partner({"--delay", "5"});
  CurlHttpOptions options;
  options.ca_file = partner.ca_file();
  CurlHttpClient http(options);
  MemoryPrefStore prefs;
  Log log;
  Random random{1};
  RuntimeConfig config;
  config.prefs = &prefs;
  config.log = &log;
  config.http = &http;
  config.random = &random;
  Runtime runtime(std::move(config));
  const auto root = runtime.scene().create(Object{});
  auto& fetcher = static_cast<Fetcher&>(runtime.component(runtime.add_component(Fetcher::component_class(), root)));
  fetcher.url = partner.base_url() + "/vantorminer/supply.txt";

  // Virtual time at 60 frames a second; between frames the loop sleeps in wait(), as a headless
  // runner settling on real transfers does.
  const int fps = 60;
  std::int64_t frame = 0;
  std::uint64_t frames_while_waiting = 0;
  const auto real_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (fetcher.resumed_at_frame == 0 && std::chrono::steady_clock::now() < real_deadline) {
    runtime.run_frame(frame * kNsPerSecond / fps);
    ++frame;
    if (fetcher.resumed_at_frame == 0) {
      ++frames_while_waiting;
      ASSERT_FALSE(fetcher.request->done) << "a done request resumes its routine in the same frame";
    }
    http.wait(0.01);
  }
  ASSERT_NE(fetcher.resumed_at_frame, 0u) << "the request never completed";
  EXPECT_TRUE(fetcher.done_when_resumed);
  EXPECT_EQ(fetcher.resumed_on, std::this_thread::get_id()) << "the routine resumed off the frame thread";
  EXPECT_TRUE(fetcher.request->success) << fetcher.request->error;
  EXPECT_FALSE(fetcher.body.empty());
  // Five real seconds of stall at one wait of at most 10 ms a frame: well over a hundred frames.
  EXPECT_GT(frames_while_waiting, 100u);
  EXPECT_EQ(fetcher.updates, static_cast<int>(frame));
  EXPECT_EQ(fetcher.ticks, static_cast<int>((frame - 1) / fps) + 1) << "the repeating tick ran on virtual time";
}

}  // namespace
}  // namespace platform::net
