/*
 * Tests how a session of the app is put together: which store opens for a setting, where the
 * runtime gets its client, size, clock and culture, how links are re-addressed, and what a failed
 * start returns. Sessions are built from small JSON screens given as text, with a catalogue of one
 * class and fakes plugged in as service functions. The session points into objects that Start
 * owns, so the session tests declare Start first and it is destroyed last.
 */
#include "shell/app_session.h"

#include "shell/app_version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace shell {
namespace {

// A store opener that remembers the path it was given and fails when told to.
struct FakeOpener {
  // Points to a string of the test, because std::function keeps its own copy of this object and a
  // path stored inside that copy could not be read back.
  std::string* opened;
  bool fail = false;
  platform::ErrorOr<std::unique_ptr<platform::PrefStore>> operator()(const std::string& path, platform::Log&) const {
    *opened = path;
    // Of a kind the window decides by: a store in use means the app runs already.
    if (fail) return platform::Error::of(platform::ErrorKind::InUse, "it is in use");
    return std::unique_ptr<platform::PrefStore>(std::make_unique<platform::MemoryPrefStore>());
  }
};

// Runs store_for over a table of setting, policy and backend. The data folder is fixed through the
// environment so that the default path can be written out in full: /data/ada followed by the app's
// own folder and file name.
TEST(StorePolicyTest, TheSettingTheFrontEndAndTheBuildDecideWhichStoreOpens) {
  ::setenv("XDG_DATA_HOME", "/data/ada", 1);
  struct Case {
    const char* name;
    std::string setting;
    WithoutStoreSetting without;
    // When false, open_store stays unset, which is how a build without a durable store looks to
    // store_for.
    bool has_backend;
    bool backend_fails;
    std::string opened;  // the path the backend was asked for; empty: not asked
    std::string error;   // empty: a store
  };
  const Case cases[] = {
      {"scenario without a setting", "", WithoutStoreSetting::InMemory, true, false, "", ""},
      {"window without a setting", "", WithoutStoreSetting::DefaultFile, true, false,
       "/data/ada/qzt-miner/prefs.sqlite", ""},
      {"named file", "/tmp/p.db", WithoutStoreSetting::InMemory, true, false, "/tmp/p.db", ""},
      {"window, build without a backend", "", WithoutStoreSetting::DefaultFile, false, false, "", ""},
      {"named file, build without a backend", "/tmp/p.db", WithoutStoreSetting::DefaultFile, false, false, "",
       "setting store: this build has no durable store; run without --store for an in-memory one"},
      {"the backend refuses", "/tmp/p.db", WithoutStoreSetting::InMemory, true, true, "/tmp/p.db",
       "setting store (/tmp/p.db) cannot be opened: it is in use"},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure message, since the checks are on the same lines for each
    // row.
    SCOPED_TRACE(c.name);
    std::string opened;
    AppServices services;
    if (c.has_backend) services.open_store = FakeOpener{&opened, c.backend_fails};
    platform::Log log;
    auto store = services.store_for(c.setting, log, c.without);
    // The string starts empty, so for rows that expect no path this also proves that the backend
    // was never called.
    EXPECT_EQ(opened, c.opened);
    if (c.error.empty()) {
      ASSERT_TRUE(store) << store.error().message;
      EXPECT_NE(store.value(), nullptr);
    } else {
      ASSERT_FALSE(store);
      EXPECT_EQ(store.error().message, c.error);
      // Compares in both directions: the refusing backend's InUse must survive the rewording of
      // the message, and the error for a missing backend must not claim that kind.
      EXPECT_EQ(store.error().is(platform::ErrorKind::InUse), c.backend_fails) << "the backend's kind goes on";
    }
  }
  ::unsetenv("XDG_DATA_HOME");
}

// The smallest component a screen can name. Its class record is a function-local static, built
// once, so the pointer put into a catalogue stays good for the whole run.
class Gadget : public platform::Component {
 public:
  static const platform::ComponentClass& component_class() {
    static const platform::ComponentClass c = platform::ClassBuilder<Gadget>("Gadget").build();
    return c;
  }
};

// One object with one Gadget on it.
screen::Loaded<screen::ScreenSource> gadget_screen() {
  // The text includes no other file, so nothing is read from disk; "main.json" is just the name
  // errors would use.
  return screen::read_screen_text(R"({"objects": [{"name": "Root"}],
      "components": [{"class": "Gadget", "object": "Root"}]})",
                                  "main.json");
}

// Owns what an AppStart merely points to. It has to outlive the session made from it, and it must
// stay where it is once config() has handed out addresses of its members.
struct Start {
  platform::MemoryPrefStore prefs;
  platform::Log log;
  platform::Random random{1};
  // The clock and virtual_seconds are left at their defaults, so a session started from this runs
  // on the virtual clock unless the test changes it.
  AppStart config() {
    AppStart c;
    c.prefs = &prefs;
    c.log = &log;
    c.random = &random;
    return c;
  }
  Settings settings;
};

TEST(AppSessionTest, BuildsTheScreenWithTheServicesClientOrTheOfflineOneAndTheScreensSize) {
  const screen::ComponentCatalogue catalogue{&Gadget::component_class()};
  auto source = screen::read_screen_text(
      R"({"screen": {"width": 300, "height": 500}, "objects": [{"name": "Root"}],
          "components": [{"class": "Gadget", "object": "Root"}]})",
      "main.json");
  ASSERT_TRUE(source) << source.error().text();
  Start start;
  // The services are a temporary that is gone after this statement, while the session lives on.
  // With none set, the start falls back to the offline client and makes no purchase service.
  auto app = AppSession::start(source.value(), start.config(), start.settings, catalogue, AppServices{});
  ASSERT_TRUE(app) << app.error().message;
  platform::Runtime& runtime = app.value()->runtime();
  EXPECT_EQ(runtime.component_count(), 1u);
  // The 300 by 500 comes from the "screen" part of the text, passed through ScreenSource into the
  // runtime's configuration.
  EXPECT_EQ(runtime.screen_width(), 300);
  EXPECT_EQ(runtime.screen_height(), 500);
  // Compares addresses: the runtime must use the very client the session owns, not another one of
  // the same type.
  EXPECT_EQ(&runtime.http(), &app.value()->http());
  EXPECT_NE(dynamic_cast<platform::OfflineHttpClient*>(&runtime.http()), nullptr);
  EXPECT_EQ(app.value()->purchases(), nullptr);
}

// A client in front of another, as the headless runner's gate and the window's watch are.
class Wrapper final : public platform::HttpClient {
 public:
  // Takes over the client it stands in front of and forwards each call unchanged. What matters to
  // the tests is its type, which shows that the decorator ran, and inner(), which shows what it
  // was given.
  explicit Wrapper(std::unique_ptr<platform::HttpClient> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<platform::HttpRequest> get(const std::string& url) override { return inner_->get(url); }
  std::shared_ptr<platform::HttpRequest> post_form(const std::string& url,
                                                   const std::vector<platform::FormField>& fields) override {
    return inner_->post_form(url, fields);
  }
  void poll() override { inner_->poll(); }
  bool busy() const override { return inner_->busy(); }
  void wait(double seconds) override { inner_->wait(seconds); }
  platform::HttpClient& inner() { return *inner_; }

 private:
  std::unique_ptr<platform::HttpClient> inner_;
};

// Follows values from the settings, the start and the services into the runtime, then checks that
// an unknown culture refuses a second start.
TEST(AppSessionTest, TheRuntimeIsConfiguredFromTheSettingsTheStartAndTheServices) {
  const screen::ComponentCatalogue catalogue{&Gadget::component_class()};
  auto source = gadget_screen();
  ASSERT_TRUE(source) << source.error().text();
  Start start;
  start.settings.content_base = "https://content.test";
  start.settings.relay_base = "https://relay.test";
  // Two seconds before the new year, so a small step of the clock has to carry through every field
  // from the seconds up to the year.
  start.settings.now = platform::LocalDateTime{2026, 12, 31, 23, 59, 58};
  AppStart given = start.config();
  // A clock that runs ten times as fast as the frames.
  given.virtual_seconds = [](platform::TimeNs time) { return time / platform::kNsPerSecond * 10; };
  AppServices services;
  services.decorate_http = [](std::unique_ptr<platform::HttpClient> inner) {
    return std::unique_ptr<platform::HttpClient>(std::make_unique<Wrapper>(std::move(inner)));
  };
  auto app = AppSession::start(source.value(), given, start.settings, catalogue, services);
  ASSERT_TRUE(app) << app.error().message;
  platform::Runtime& runtime = app.value()->runtime();

  EXPECT_EQ(runtime.setting("content-base"), "https://content.test");
  EXPECT_EQ(runtime.setting("relay-base"), "https://relay.test");
  EXPECT_EQ(runtime.setting("version"), app_version()) << "every front end shows the version";
  // The test sets no culture before this start, so this is the default of Settings.
  EXPECT_EQ(runtime.culture().name(), "en-US");
  EXPECT_EQ(platform::iso_local_text(runtime.local_now()), "2026-12-31T23:59:58");
  runtime.run_frame(platform::kNsPerSecond);
  // The frame at one second moves the clock on by 10 seconds: 23:59:58 plus 10 is 00:00:08 on the
  // next day, which is also the next year.
  EXPECT_EQ(platform::iso_local_text(runtime.local_now()), "2027-01-01T00:00:08");
  auto* wrapper = dynamic_cast<Wrapper*>(&runtime.http());
  ASSERT_NE(wrapper, nullptr) << "the decorator is in front of the client";
  // No make_http was set, so the client behind the wrapper has to be the offline one; the
  // decorator is applied to the fallback too.
  EXPECT_NE(dynamic_cast<platform::OfflineHttpClient*>(&wrapper->inner()), nullptr);
  EXPECT_EQ(&runtime.http(), &app.value()->http());

  // The source, the catalogue and the services are the ones that just worked, so the culture is
  // the one thing that can refuse this start.
  start.settings.culture = "xx-NOPE";
  auto refused = AppSession::start(source.value(), start.config(), start.settings, catalogue, services);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "setting culture names no known culture: \"xx-NOPE\"");
  EXPECT_TRUE(refused.error().is(platform::ErrorKind::Invalid));
}

// One link lies under the default base and one on another host. The first must come out with the
// port of the content base in use and its path unchanged, the second exactly as written.
TEST(AppSessionTest, ALinkToADocumentOpensAtTheContentServerInUse) {
  // The About links are written at the default base address; a window that started its own
  // partner server on another port, or a page served from elsewhere, opens them there.
  auto source = screen::read_screen_text(
      R"({"objects": [{"name": "Root", "children": [
          {"name": "Terms", "kind": "button", "text": "Terms",
           "on_tap": {"open": "https://127.0.0.1:8443/vantorminer/terms/terms.txt"}},
          {"name": "Elsewhere", "kind": "button", "text": "Elsewhere", "on_tap": {"open": "https://example.org/x"}}]}]})",
      "main.json");
  ASSERT_TRUE(source) << source.error().text();
  Start start;
  start.settings.content_base = "https://127.0.0.1:41234";
  std::vector<std::string> opened;
  AppServices services;
  // Collects addresses instead of opening them, which also keeps their order for the comparison at
  // the end.
  services.open_link = [&opened](const std::string& address) { opened.push_back(address); };
  const screen::ComponentCatalogue catalogue{&Gadget::component_class()};
  auto app = AppSession::start(source.value(), start.config(), start.settings, catalogue, services);
  ASSERT_TRUE(app) << app.error().message;
  platform::Runtime& runtime = app.value()->runtime();
  // Posting only queues the taps; the frame run after the loop delivers them and so calls the
  // opener.
  for (const char* name : {"Terms", "Elsewhere"}) runtime.post(platform::TapEvent{runtime.scene().find(name).index()});
  runtime.run_frame(0);
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://127.0.0.1:41234/vantorminer/terms/terms.txt", "https://example.org/x"}));
}

// The JSON reads without error, because reading does not look at component classes. The build is
// what fails, as the catalogue has no class "Nobody".
TEST(AppSessionTest, AScreenThatCannotBeBuiltIsAnErrorNamingThePlace) {
  const screen::ComponentCatalogue catalogue{&Gadget::component_class()};
  auto source = screen::read_screen_text(R"({"objects": [{"name": "Root"}],
      "components": [{"class": "Nobody", "object": "Root"}]})",
                                         "main.json");
  ASSERT_TRUE(source) << source.error().text();
  Start start;
  // Turns true if the start goes as far as the purchase service, which must not happen when the
  // screen before it failed.
  bool purchases_made = false;
  AppServices services;
  services.make_purchases = [&](platform::Runtime&, const screen::LoadedScreen&) {
    purchases_made = true;
    return std::unique_ptr<platform::PurchaseService>();
  };
  auto app = AppSession::start(source.value(), start.config(), start.settings, catalogue, services);
  ASSERT_FALSE(app);
  // Searching backwards from position 0 can match at the very start or not at all, so this tests
  // for a prefix. The file name and the place are fixed, while the wording after them is left
  // free.
  EXPECT_EQ(app.error().message.rfind("main.json: /components/0", 0), 0u) << app.error().message;
  EXPECT_FALSE(purchases_made);
}

TEST(AppSessionTest, AClientThatCannotBeMadeIsAnErrorAndNothingStarts) {
  const screen::ComponentCatalogue catalogue{&Gadget::component_class()};
  auto source = gadget_screen();
  ASSERT_TRUE(source) << source.error().text();
  Start start;
  bool purchases_made = false;
  AppServices services;
  // The return type is spelled out because the body returns a bare Error, from which the lambda
  // would otherwise deduce the wrong type for HttpMaker.
  services.make_http = []() -> platform::ErrorOr<std::unique_ptr<platform::HttpClient>> {
    return platform::Error{"CA file /x holds no PEM certificate"};
  };
  services.make_purchases = [&](platform::Runtime&, const screen::LoadedScreen&) {
    purchases_made = true;
    return std::unique_ptr<platform::PurchaseService>();
  };
  auto app = AppSession::start(source.value(), start.config(), start.settings, catalogue, services);
  ASSERT_FALSE(app);
  // The maker's message must arrive word for word, with nothing added by the start.
  EXPECT_EQ(app.error().message, "CA file /x holds no PEM certificate");
  // The client is made before the runtime and the screen, so a failure there must end the start
  // long before the purchase service's turn.
  EXPECT_FALSE(purchases_made);
}

}  // namespace
}  // namespace shell
