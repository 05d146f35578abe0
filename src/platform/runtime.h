#pragma once
// The runtime: the scene, the components in screen order and the frame loop that drives them.
//
// One frame, at time t (Runtime::run_frame):
//   1. input: the keys' state for this frame, then the queued events (taps, text edits, purchase
//      outcomes) in the order they arrived;
//   2. start(): components that have not started, once each, in screen order;
//   3. update(): every component, in screen order;
//   4. due work: repeating invocations and routine waits due at or before t, in due-time order
//      (a snapshot: what these callbacks schedule waits for the next frame);
//   5. HTTP: the client moves its transfers on; finished requests resume their routines.
// Rendering is the window shell's, after run_frame returns. Everything runs on one thread.
//
// Each operation, handler and routine step runs inside a guard: an exception (MissingObject
// above all) is written as one log line naming the component and what failed, and the frame
// goes on with the next piece of work.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/component.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/scheduler.h"
#include "platform/text/culture.h"

namespace platform {

// A queued piece of input work that is neither a tap nor a text edit (a purchase outcome).
struct DeferredCall {
  std::function<void()> run;
};

enum class ClockMode { Virtual, System };

struct RuntimeConfig {
  PrefStore* prefs = nullptr;
  Log* log = nullptr;
  HttpClient* http = nullptr;
  Random* random = nullptr;
  text::Culture culture = text::Culture::invariant_en_us();
  // Virtual: the local date and time is `start_local` moved on by the frame time's whole
  // seconds, or, when `virtual_seconds` is set, by the seconds it gives for the frame time (a
  // clock that goes on across the app's restarts, exact to the frame); it must give the same for
  // the same frame time.
  ClockMode clock = ClockMode::Virtual;
  LocalDateTime start_local;
  std::function<std::int64_t(TimeNs frame_time)> virtual_seconds;
  std::map<std::string, std::string, std::less<>> settings;
  int screen_width = 420;  // pixels
  int screen_height = 860;
  // Opens a link's address outside the app (the window's shell hands it to the desktop's
  // browser). Not set: a tapped link is written to the log instead.
  std::function<void(const std::string& address)> open_link;
};

class Runtime {
 public:
  explicit Runtime(RuntimeConfig config);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // --- set-up -----------------------------------------------------------------------------------
  Scene& scene() { return scene_; }
  // Adds a component on `object`, after those already added (screen order). Returns its index.
  int add_component(const ComponentClass& klass, std::uint32_t object);
  std::size_t component_count() const { return components_.size(); }
  Component& component(std::size_t index) { return *components_.at(index); }
  // The first component of the class, if any.
  Component* find_component(std::string_view class_name);

  // --- the frame loop ---------------------------------------------------------------------------
  void run_frame(TimeNs time);
  std::uint64_t frames_run() const { return frames_; }
  void set_held_keys(std::set<int> held) { held_keys_ = std::move(held); }
  void post(TapEvent tap) { events_.push_back({QueuedEvent::Kind::Tap, tap.object, {}, {}}); }
  void post(TextEditEvent edit) {
    events_.push_back({QueuedEvent::Kind::TextEdit, edit.object, std::move(edit.text), {}});
  }
  void post(DeferredCall call) { events_.push_back({QueuedEvent::Kind::Call, 0, {}, std::move(call.run)}); }
  bool has_pending_input() const { return !events_.empty(); }
  // Called for a tap on a purchase button; the purchase service installs it.
  void set_purchase_tap_handler(std::function<void(std::uint32_t button)> handler) {
    purchase_tap_ = std::move(handler);
  }

  // --- services for components ------------------------------------------------------------------
  PrefStore& prefs() { return *config_.prefs; }
  Log& log() { return *config_.log; }
  HttpClient& http() { return *config_.http; }
  Random& random() { return *config_.random; }
  Input& input() { return input_; }
  const text::Culture& culture() const { return config_.culture; }
  std::string setting(std::string_view name) const;
  LocalDateTime local_now() const;
  TimeNs now() const { return now_; }
  // Seconds since the previous frame (0 in the first).
  float frame_seconds() const { return delta_seconds_; }
  int screen_width() const { return config_.screen_width; }
  int screen_height() const { return config_.screen_height; }
  Scheduler& scheduler() { return scheduler_; }

  // Invokes the operation named `name` of `component` first after `delay` seconds, then every
  // `period` seconds, until the component ends. An unknown name is logged and ignored.
  void invoke_repeating(Component& component, std::string_view name, double delay, double period);

  // Ends the app: no further work runs in this frame and the shell stops the loop.
  void quit() { ended_ = true; }
  bool ended() const { return ended_; }

  // Guarded calls, as buttons and the purchase service make them.
  void call_operation(Component& component, std::string_view name);
  void call_purchase_handler(Component& component, std::string_view handler, const Product& product);
  void call_failure_handler(Component& component, std::string_view handler, const Product& product,
                            FailureReason reason);
  // Runs `work`; an exception becomes one log line "<Class>.<what>: <message>". A template, not a
  // std::function: it runs for every component in every frame.
  template <class Work>
  void guarded(const Component& component, std::string_view what, Work&& work) {
    try {
      work();
    } catch (...) {
      log_failure(component, what);
    }
  }

  // Routine waits for HTTP requests register here (see HttpWait).
  void add_http_wait(HttpWait* wait) { http_waits_.push_back(wait); }
  void remove_http_wait(HttpWait* wait) { std::erase(http_waits_, wait); }

 private:
  // One queue keeps taps, edits and purchase outcomes in arrival order. A plain struct rather
  // than a variant: GCC 12 warns falsely about the std::function alternative of a variant.
  struct QueuedEvent {
    enum class Kind { Tap, TextEdit, Call };
    Kind kind;
    std::uint32_t object;
    std::string text;
    std::function<void()> run;
  };
  // Writes the exception being handled as guarded()'s log line. Called only inside a handler.
  void log_failure(const Component& component, std::string_view what);
  void dispatch(const QueuedEvent& event);
  void dispatch_tap(std::uint32_t object);
  void resume_http_waits();
  void schedule_repeating(std::size_t index, std::int64_t n);

  struct Repeating {
    Component* target;
    const OperationSpec* op;
    TimeNs first;
    TimeNs period;
  };

  RuntimeConfig config_;
  Scheduler scheduler_;  // declared before the components: their routines unregister from it
  Scene scene_;
  Input input_;
  std::set<int> held_keys_;
  std::vector<QueuedEvent> events_;
  std::vector<HttpWait*> http_waits_;
  std::function<void(std::uint32_t)> purchase_tap_;
  std::vector<std::unique_ptr<Component>> components_;
  std::size_t unstarted_ = 0;  // components whose start() has not run yet
  std::vector<Repeating> repeating_;
  TimeNs now_ = 0;
  // local_now()'s date of the second it last gave (the system's or the virtual clock's).
  mutable std::int64_t local_second_ = INT64_MIN;
  mutable LocalDateTime local_at_second_;
  TimeNs previous_ = 0;
  float delta_seconds_ = 0;
  std::uint64_t frames_ = 0;
  bool ended_ = false;
};

}  // namespace platform
