#include "shell/app_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace shell {
namespace {

// A store opener that remembers the path it was given and fails when told to.
struct FakeOpener {
  std::string* opened;
  bool fail = false;
  platform::ErrorOr<std::unique_ptr<platform::PrefStore>> operator()(const std::string& path, platform::Log&) const {
    *opened = path;
    // Of a kind the window decides by: a store in use means the app runs already.
    if (fail) return platform::Error::of(platform::ErrorKind::InUse, "it is in use");
    return std::unique_ptr<platform::PrefStore>(std::make_unique<platform::MemoryPrefStore>());
  }
};

TEST(StorePolicyTest, TheSettingTheFrontEndAndTheBuildDecideWhichStoreOpens) {
  ::setenv("XDG_DATA_HOME", "/data/ada", 1);
  struct Case {
    const char* name;
    std::string setting;
    WithoutStoreSetting without;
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
    SCOPED_TRACE(c.name);
    std::string opened;
    AppServices services;
    if (c.has_backend) services.open_store = FakeOpener{&opened, c.backend_fails};
    platform::Log log;
    auto store = services.store_for(c.setting, log, c.without);
    EXPECT_EQ(opened, c.opened);
    if (c.error.empty()) {
      ASSERT_TRUE(store) << store.error().message;
      EXPECT_NE(store.value(), nullptr);
    } else {
      ASSERT_FALSE(store);
      EXPECT_EQ(store.error().message, c.error);
      EXPECT_EQ(store.error().is(platform::ErrorKind::InUse), c.backend_fails) << "the backend's kind goes on";
    }
  }
  ::unsetenv("XDG_DATA_HOME");
}

class Gadget : public platform::Component {
 public:
  static const platform::ComponentClass& component_class() {
    static const platform::ComponentClass c = platform::ClassBuilder<Gadget>("Gadget").build();
    return c;
  }
};

struct Start {
  platform::MemoryPrefStore prefs;
  platform::Log log;
  platform::Random random{1};
  platform::RuntimeConfig config() {
    platform::RuntimeConfig c;
    c.prefs = &prefs;
    c.log = &log;
    c.random = &random;
    return c;
  }
};

TEST(AppSessionTest, BuildsTheScreenWithTheServicesClientOrTheOfflineOneAndTheScreensSize) {
  const screen::ComponentCatalogue catalogue{&Gadget::component_class()};
  auto source = screen::read_screen_text(
      R"({"screen": {"width": 300, "height": 500}, "objects": [{"name": "Root"}],
          "components": [{"class": "Gadget", "object": "Root"}]})",
      "main.json");
  ASSERT_TRUE(source) << source.error().text();
  Start start;
  auto app = AppSession::start(source.value(), start.config(), catalogue, AppServices{});
  ASSERT_TRUE(app) << app.error().message;
  platform::Runtime& runtime = app.value()->runtime();
  EXPECT_EQ(runtime.component_count(), 1u);
  EXPECT_EQ(runtime.screen_width(), 300);
  EXPECT_EQ(runtime.screen_height(), 500);
  EXPECT_EQ(&runtime.http(), &app.value()->http());
  EXPECT_NE(dynamic_cast<platform::OfflineHttpClient*>(&runtime.http()), nullptr);
  EXPECT_EQ(app.value()->purchases(), nullptr);
}

TEST(AppSessionTest, AScreenThatCannotBeBuiltIsAnErrorNamingThePlace) {
  const screen::ComponentCatalogue catalogue{&Gadget::component_class()};
  auto source = screen::read_screen_text(R"({"objects": [{"name": "Root"}],
      "components": [{"class": "Nobody", "object": "Root"}]})",
                                         "main.json");
  ASSERT_TRUE(source) << source.error().text();
  Start start;
  bool purchases_made = false;
  AppServices services;
  services.make_purchases = [&](platform::Runtime&, const screen::LoadedScreen&) {
    purchases_made = true;
    return std::unique_ptr<platform::PurchaseService>();
  };
  auto app = AppSession::start(source.value(), start.config(), catalogue, services);
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().message.rfind("main.json: /components/0", 0), 0u) << app.error().message;
  EXPECT_FALSE(purchases_made);
}

TEST(AppSessionTest, AClientThatCannotBeMadeIsAnErrorAndNothingStarts) {
  const screen::ComponentCatalogue catalogue{&Gadget::component_class()};
  auto source = screen::read_screen_text(R"({"objects": [{"name": "Root"}],
      "components": [{"class": "Gadget", "object": "Root"}]})",
                                         "main.json");
  ASSERT_TRUE(source) << source.error().text();
  Start start;
  bool purchases_made = false;
  AppServices services;
  services.make_http = []() -> platform::ErrorOr<std::unique_ptr<platform::HttpClient>> {
    return platform::Error{"CA file /x holds no PEM certificate"};
  };
  services.make_purchases = [&](platform::Runtime&, const screen::LoadedScreen&) {
    purchases_made = true;
    return std::unique_ptr<platform::PurchaseService>();
  };
  auto app = AppSession::start(source.value(), start.config(), catalogue, services);
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().message, "CA file /x holds no PEM certificate");
  EXPECT_FALSE(purchases_made);
}

}  // namespace
}  // namespace shell
