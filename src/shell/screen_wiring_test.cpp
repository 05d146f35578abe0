// Every field the app's screen files wire into a component is kept by that component, so a
// script reaches the object as `Class.field` (`expect hidden Buttonscript.Payment`), whether or
// not an operation of the class uses it.
#include <gtest/gtest.h>

#include <string>

#include "screen/app_catalogue.h"
#include "shell/app_session.h"
#include "shell/screen_query.h"

namespace shell {
namespace {

TEST(ScreenWiringTest, EveryWiredFieldResolvesThroughItsComponentToTheObjectOfThatName) {
  auto source = screen::read_screen(std::string(QZT_SOURCE_DIR) + "/assets/screen.json");
  ASSERT_TRUE(source) << source.error().text();
  platform::MemoryPrefStore prefs;
  platform::Log log;
  platform::Random random{1};
  AppStart start;
  start.prefs = &prefs;
  start.log = &log;
  start.random = &random;
  auto app = AppSession::start(source.value(), start, Settings{}, screen::app_catalogue(), AppServices{});
  ASSERT_TRUE(app) << app.error().message;
  platform::Runtime& runtime = app.value()->runtime();

  // The runtime holds the components in the files' order, as the loader adds them.
  std::size_t index = 0;
  std::size_t wired = 0;
  for (const screen::ScreenFile& file : source.value().files) {
    if (!file.document->contains("components")) continue;
    for (const nlohmann::json& entry : file.document->at("components")) {
      ASSERT_LT(index, runtime.component_count());
      platform::Component& component = runtime.component(index++);
      const std::string class_name = entry.at("class").get<std::string>();
      ASSERT_EQ(component.component_class().name, class_name) << file.name;
      const bool first_of_class = runtime.find_component(class_name) == &component;
      const auto fields = entry.find("fields");
      if (fields == entry.end()) continue;
      for (const auto& [field, object] : fields->items()) {
        const std::string target = class_name + "." + field;
        SCOPED_TRACE(file.name + ": " + target);
        const std::uint32_t expected = runtime.scene().find(object.get<std::string>()).index();
        const platform::FieldSpec* spec = component.component_class().field(field);
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(spec->ref(component).index(), expected);
        if (first_of_class) {
          const auto resolved = resolve_target(runtime, Word{target});
          ASSERT_TRUE(resolved) << resolved.error().message;
          EXPECT_EQ(resolved.value(), expected);
        }
        ++wired;
      }
    }
  }
  EXPECT_EQ(index, runtime.component_count());
  EXPECT_GT(wired, 0u);
  // The two the screen wires that no operation of their class uses.
  for (const char* target : {"Buttonscript.Payment", "Mainscript.Quit"}) {
    const auto resolved = resolve_target(runtime, Word{target});
    ASSERT_TRUE(resolved) << target << ": " << resolved.error().message;
    EXPECT_FALSE(runtime.scene().shown(resolved.value())) << target << " starts hidden";
  }
}

}  // namespace
}  // namespace shell
