#include "shell/headless_runner.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/bounded_file.h"
#include "platform/free_memory.h"
#include "platform/runtime.h"
#include "platform/text/escaped_text.h"
#include "screen/screen_loader.h"
#include "shell/app_session.h"
#include "shell/gated_http_client.h"
#include "shell/pref_text.h"
#include "shell/scenario_script.h"
#include "shell/screen_query.h"

namespace shell {

namespace {

// Frame times stay within 64-bit nanoseconds: k * 1e9 must not overflow.
constexpr std::int64_t kMaxFrameIndex = 9'000'000'000;

// A script that cannot be run as written (exit status 2), as against an expectation that the
// app did not meet (exit status 1, an error of kind Unexpected).
platform::Error unusable(std::string reason) {
  return platform::Error::of(platform::ErrorKind::Invalid, std::move(reason));
}

// Writes each log line to standard output as it comes and keeps it for `expect log`. The text
// is escaped as `dump` escapes texts, so an entry holding line breaks (a fetched document) stays
// one line and can never pass for another line of output. Each line is flushed at once: a run
// that is killed, as a crashing app would be, still leaves every line it logged before the
// kill, and whoever reads the pipe sees what happened in the order it did.
class ScriptLog final : public platform::LogSink {
 public:
  explicit ScriptLog(TextOut& out) : out_(out) {}
  void write(std::string_view line) override {
    out_ << "log: " << platform::text::escape_text(line) << '\n';
    out_.flush();
    lines_.emplace_back(line);
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  TextOut& out_;
  std::vector<std::string> lines_;
};

// One life of the app, from a start or restart to its end, with the runner's count of frames.
struct Session {
  std::unique_ptr<AppSession> app;
  GatedHttpClient* http = nullptr;  // the app's HTTP client, owned by `app`
  std::int64_t frame = 0;
  bool end_saved = false;
  std::function<void()> teardown;  // runs while the runtime and the purchase service still live
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    if (teardown) teardown();
  }
};

class Runner {
 public:
  Runner(const HeadlessOptions& options, const screen::ComponentCatalogue& catalogue, const AppServices& services,
         HeadlessIo io)
      : options_(options),
        settings_(options.settings),
        catalogue_(catalogue),
        services_(gated(services)),
        io_(io),
        sink_(std::make_shared<ScriptLog>(io.out)) {
    log_.add_sink(sink_);
  }

  int run() {
    script_name_ = settings_.script == "-" ? "<stdin>" : settings_.script;
    if (const auto culture = settings_culture(settings_); !culture) return stop(culture.error().message);
    if (settings_.fps < 1 || settings_.fps > 1000) return stop("setting fps must be from 1 to 1000");

    const platform::ErrorOr<std::string> text =
        settings_.script == "-" ? platform::read_bounded_stream(io_.in) : platform::read_bounded_file(settings_.script);
    if (!text) return stop("cannot read the script " + script_name_ + ": " + text.error().message);
    auto parsed = parse_script(text.value());
    if (!parsed) {
      const ScriptError& error = parsed.error();
      io_.err << script_name_ << ":" << error.line << ": " << error.source << "\n  error: " << error.reason << "\n";
      return 2;
    }
    if (auto opened = open_store(); !opened) return stop(opened.error().message);
    random_.emplace(settings_.seed ? platform::Random(*settings_.seed) : platform::Random::from_system());

    for (const Command& command : parsed.value().commands) {
      if (auto done = execute(command); !done) {
        io_.out.flush();
        const platform::Error& error = done.error();
        const bool unmet = error.is(platform::ErrorKind::Unexpected);
        io_.err << script_name_ << ":" << command.line << ": " << command.source << "\n  " << (unmet ? "" : "error: ")
                << error.message << "\n";
        return unmet ? 1 : 2;
      }
    }
    if (options_.at_end && session_)
      if (const int status = options_.at_end(session_->app->runtime(), io_.err); status != 0) return status;
    // The script's end is a kill: nothing more is saved.
    session_.reset();
    io_.out.flush();
    return 0;
  }

 private:
  int stop(const std::string& message) {
    io_.err << "qzt-miner: " << message << "\n";
    return 2;
  }

  platform::ErrorOr<void> open_store() {
    store_ = TRY(services_.store_for(settings_.store, log_, WithoutStoreSetting::InMemory));
    return {};
  }

  // --- the app's lives --------------------------------------------------------------------------
  platform::ErrorOr<void> start_session() {
    TRY(build_session());
    TRY(run_frames(1));
    platform::return_free_memory();  // the screen's parsed files are gone now
    return {};
  }

  platform::ErrorOr<void> build_session() {
    auto source = screen::read_screen(settings_.screen);
    if (!source) return unusable(source.error().text());
    AppStart start;
    start.prefs = store_.get();
    start.log = &log_;
    start.random = &*random_;
    start.clock = platform::ClockMode::Virtual;
    start.virtual_seconds = [this](platform::TimeNs time) { return elapsed_seconds(time); };
    auto app = AppSession::start(source.value(), start, settings_, catalogue_, services_);
    if (!app) return unusable(app.error().message);
    auto s = std::make_unique<Session>();
    s->app = std::move(app).value();
    s->http = last_gate_;
    if (options_.on_start) options_.on_start(s->app->runtime(), s->app->purchases());
    s->teardown = options_.on_teardown;
    session_ = std::move(s);
    return {};
  }

  platform::ErrorOr<void> restart_session() {
    frames_before_ += session_->frame - 1;  // the new start's frame 0 comes at the old one's last frame
    session_.reset();
    if (auto* memory = dynamic_cast<platform::MemoryPrefStore*>(store_.get())) {
      memory->discard_unsaved();
    } else {
      store_.reset();  // a killed process keeps only what its last save wrote
      if (auto opened = open_store(); !opened) return unusable(opened.error().message);
    }
    return start_session();
  }

  platform::TimeNs frame_time(std::int64_t k) const { return k * platform::kNsPerSecond / settings_.fps; }

  // The local clock goes on across restarts: the first start's time moved on by every frame run
  // so far. It counts whole frames rather than adding up each start's nanoseconds, which would
  // lose a nanosecond of rounding at every restart and then a second at a boundary. Frame times
  // are strictly increasing, so the frame whose time is `time` is the least k with
  // k * 1e9 / fps >= time (no overflow: time * fps stays within k * 1e9, and k below kMaxFrameIndex).
  std::int64_t elapsed_seconds(platform::TimeNs time) const {
    const std::int64_t k = (time * settings_.fps + platform::kNsPerSecond - 1) / platform::kNsPerSecond;
    return (frames_before_ + k) / settings_.fps;
  }

  // The services with every start's HTTP client behind a gate that only `settle` opens.
  AppServices gated(const AppServices& services) {
    AppServices out = services;
    out.decorate_http = [this](std::unique_ptr<platform::HttpClient> transfers) {
      auto gate = std::make_unique<GatedHttpClient>(std::move(transfers));
      last_gate_ = gate.get();
      return std::unique_ptr<platform::HttpClient>(std::move(gate));
    };
    return out;
  }

  platform::ErrorOr<void> run_frames(std::int64_t n) {
    Session& s = *session_;
    platform::Runtime& rt = s.app->runtime();
    if (n > kMaxFramesPerCommand || s.frame + n > kMaxFrameIndex)
      return unusable("virtual time would run past " + std::to_string(kMaxFrameIndex) + " frames");
    for (std::int64_t i = 0; i < n && !rt.ended(); ++i) rt.run_frame(frame_time(s.frame++));
    if (rt.ended() && !s.end_saved) {
      s.end_saved = true;
      store_->save();  // the platform saves at an orderly end
    }
    return {};
  }

  // The only place network outcomes reach the app (see GatedHttpClient).
  platform::ErrorOr<void> settle(double seconds) {
    session_->http->settle(seconds);
    return run_frames(1);
  }

  // --- commands ---------------------------------------------------------------------------------
  platform::Runtime& runtime() { return session_->app->runtime(); }
  platform::Scene& scene() { return runtime().scene(); }

  platform::ErrorOr<void> require_running() {
    if (runtime().ended()) return expectation("the app running", "the app has ended");
    return {};
  }

  platform::ErrorOr<std::uint32_t> target(const Word& word) { return resolve_target(runtime(), word); }

  std::string kind_of(std::uint32_t index) { return std::string(platform::kind_name(scene().at(index).kind)); }

  platform::ErrorOr<platform::PurchaseService*> purchases(const std::string& product) {
    platform::PurchaseService* service = session_->app->purchases();
    if (service == nullptr) return unusable("this build has no purchase service");
    if (service->product(product) == nullptr)
      return unusable("unknown product " + quote_text(product) + " (not in the screen's catalogue)");
    return service;
  }

  platform::ErrorOr<void> execute(const Command& c) {
    switch (c.op) {
      case Op::PrefSet:
        if (c.value.kind == ScriptValue::Kind::Int) store_->set_int(c.name, c.value.int_value);
        if (c.value.kind == ScriptValue::Kind::Float) store_->set_float(c.name, c.value.float_value);
        if (c.value.kind == ScriptValue::Kind::String) store_->set_string(c.name, c.value.string_value);
        return {};
      case Op::PrefSave:
        if (store_->save() != platform::SaveResult::Saved) return unusable("the store could not be saved");
        return {};
      case Op::Start:
        // Every start and restart after this one goes on from this time.
        settings_.now = options_.settings.now ? *options_.settings.now : platform::system_local_now();
        return start_session();
      case Op::Restart: return restart_session();
      case Op::Frames:
        TRY(require_running());
        TRY(run_frames(c.count));
        return {};
      case Op::Wait:
        TRY(require_running());
        TRY(run_frames(c.seconds.frames(settings_.fps)));
        return {};
      case Op::Tap: {
        TRY(require_running());
        const std::uint32_t index = TRY(target(c.target));
        const platform::ObjectKind kind = scene().at(index).kind;
        if (kind != platform::ObjectKind::Button && kind != platform::ObjectKind::PurchaseButton)
          return expectation("a button or purchase button", "a " + kind_of(index));
        if (!scene().shown(index)) return expectation("the button shown", hidden_reason(scene(), index));
        runtime().post(platform::TapEvent{index});
        TRY(run_frames(1));
        return {};
      }
      case Op::Call: {
        TRY(require_running());
        const std::size_t dot = c.name.find('.');
        const std::string class_name = c.name.substr(0, dot);
        const std::string operation = c.name.substr(dot + 1);
        platform::Component* component = runtime().find_component(class_name);
        if (component == nullptr) return expectation("a " + class_name + " component on the screen", "none");
        const platform::OperationSpec* op = component->component_class().operation(operation);
        if (op == nullptr)
          return expectation("a public operation " + c.name, class_name + " has no operation " + quote_text(operation));
        if (op->access != platform::Access::Public) return expectation("a public operation " + c.name, "it is private");
        platform::Runtime* rt = &runtime();
        runtime().post(
            platform::DeferredCall{[rt, component, operation] { rt->call_operation(*component, operation); }});
        TRY(run_frames(1));
        return {};
      }
      case Op::Type: {
        TRY(require_running());
        const std::uint32_t index = TRY(target(c.target));
        if (scene().at(index).kind != platform::ObjectKind::Entry)
          return expectation("an entry", "a " + kind_of(index));
        runtime().post(platform::TextEditEvent{index, c.text});
        TRY(run_frames(1));
        return {};
      }
      case Op::KeyBack:
        TRY(require_running());
        runtime().input().press(platform::kBackKeyCode);
        TRY(run_frames(1));
        return {};
      case Op::Buy:
        TRY(require_running());
        if (!TRY(purchases(c.name))->complete(c.name))
          return unusable("no purchase button is bound to product " + quote_text(c.name));
        TRY(run_frames(1));
        return {};
      case Op::Fail:
        TRY(require_running());
        if (!TRY(purchases(c.name))->fail(c.name, c.reason))
          return unusable("no purchase button is bound to product " + quote_text(c.name));
        TRY(run_frames(1));
        return {};
      case Op::Settle: TRY(require_running()); return settle(c.seconds.value());
      case Op::Dump:
        dump_screen(scene(), io_.out);
        io_.out.flush();
        return {};
      case Op::ExpectText: {
        const std::string& text = scene().at(TRY(target(c.target))).text;
        if (text != c.text) return expectation(quote_text(c.text), quote_text(text));
        return {};
      }
      case Op::ExpectMatch: {
        const std::string& text = scene().at(TRY(target(c.target))).text;
        if (!c.regex->matches_whole(text))
          return expectation("a text matching " + quote_text(c.text), quote_text(text));
        return {};
      }
      case Op::ExpectShown:
      case Op::ExpectHidden: {
        const std::uint32_t index = TRY(target(c.target));
        const bool shown = scene().shown(index);
        if (shown != (c.op == Op::ExpectShown))
          return expectation(c.op == Op::ExpectShown ? "shown" : "hidden", hidden_reason(scene(), index));
        return {};
      }
      case Op::ExpectCount: {
        const std::string name = counted_name(runtime(), c.target);
        const auto n = static_cast<std::int64_t>(name.empty() ? 0 : scene().count(name));
        if (n != c.count)
          return expectation(
              std::to_string(c.count) + " live objects named " + quote_text(name.empty() ? c.target.text : name),
              std::to_string(n));
        return {};
      }
      case Op::ExpectPref:
      case Op::ExpectSaved: {
        const platform::PrefValue* value = c.op == Op::ExpectPref ? store_->find(c.name) : store_->find_saved(c.name);
        if (!same_value(value, c.value)) return expectation(describe(c.value), describe(value));
        return {};
      }
      case Op::ExpectLog: return expect_log(c.text);
      case Op::ExpectNolog: {
        const auto& lines = sink_->lines();
        const auto it = std::find(lines.begin(), lines.end(), c.text);
        if (it != lines.end())
          return expectation("no log line " + quote_text(c.text),
                             "it was written as log line " + std::to_string(it - lines.begin() + 1) + " since start");
        return {};
      }
      case Op::ExpectEnded:
        if (!runtime().ended()) return expectation("the app ended", "it still runs");
        return {};
      case Op::ExpectRunning:
        if (runtime().ended()) return expectation("the app running", "it has ended");
        return {};
    }
    return {};
  }

  platform::ErrorOr<void> expect_log(const std::string& text) {
    const auto& lines = sink_->lines();
    const auto from = lines.begin() + static_cast<std::ptrdiff_t>(log_cursor_);
    const auto it = std::find(from, lines.end(), text);
    const std::string since = log_cursor_ == 0 ? "start" : "the line the previous expect log matched";
    if (it == lines.end()) {
      const std::size_t n = lines.size() - log_cursor_;
      return expectation("a log line " + quote_text(text) + " after " + since,
                         n == 0 ? "no log line after " + since
                                : "no such line among the " + std::to_string(n) + " after " + since + "; the last is " +
                                      quote_text(lines.back()));
    }
    log_cursor_ = static_cast<std::size_t>(it - lines.begin()) + 1;
    return {};
  }

  const HeadlessOptions& options_;
  Settings settings_;  // the options' settings, with `now` fixed at the script's start
  const screen::ComponentCatalogue& catalogue_;
  const AppServices services_;
  HeadlessIo io_;
  std::string script_name_;
  platform::Log log_;
  std::shared_ptr<ScriptLog> sink_;
  std::unique_ptr<platform::PrefStore> store_;
  std::optional<platform::Random> random_;
  std::int64_t frames_before_ = 0;        // frames run by the starts before this one
  GatedHttpClient* last_gate_ = nullptr;  // the HTTP client of the latest start
  std::size_t log_cursor_ = 0;
  std::unique_ptr<Session> session_;  // last: it goes before the store and the log it uses
};

}  // namespace

HeadlessOptions HeadlessOptions::from(const Settings& settings) {
  HeadlessOptions o;
  o.settings = settings;
  return o;
}

int run_headless(const HeadlessOptions& options, const screen::ComponentCatalogue& catalogue,
                 const AppServices& services, HeadlessIo io) {
  return Runner(options, catalogue, services, io).run();
}

}  // namespace shell
