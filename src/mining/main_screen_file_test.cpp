// The main screen's fragment wires every field of Mainscript to an object of a kind it accepts.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "mining/mainscript.h"

namespace app {
namespace {

// Flattens the object tree into name to kind, parents before children. An object without a kind
// counts as a panel, and a repeated name keeps the kind met last.
void collect(const nlohmann::json& object, std::map<std::string, std::string>& kinds) {
  kinds[object.at("name").get<std::string>()] = object.value("kind", "panel");
  for (const auto& child : object.value("children", nlohmann::json::array())) collect(child, kinds);
}

TEST(MainScreenFile, EveryFieldIsWiredToAnObjectOfItsKind) {
  std::ifstream in(std::string(QZT_SOURCE_DIR) + "/assets/screen/main.json");
  ASSERT_TRUE(in) << "assets/screen/main.json";
  const nlohmann::json screen = nlohmann::json::parse(in);
  std::map<std::string, std::string> kinds;
  for (const auto& object : screen.at("objects")) collect(object, kinds);
  // emplace leaves an entry already collected under this name as it is.
  kinds.emplace("Quit", "panel");  // the quit dialog comes from the panels' file

  const nlohmann::json* found = nullptr;
  for (const nlohmann::json& component : screen.at("components"))
    if (component.at("class") == "Mainscript") {
      // Checked before found is set, so a second Mainscript entry fails here.
      EXPECT_EQ(found, nullptr) << "one Mainscript";
      found = &component;
    }
  ASSERT_NE(found, nullptr);
  const nlohmann::json& entry = *found;
  EXPECT_EQ(entry.at("object"), "Canvas");
  const nlohmann::json& fields = entry.at("fields");
  // Equal counts, together with the loop's check that each declared field is present, rule out
  // extra names in the file.
  EXPECT_EQ(fields.size(), Mainscript::component_class().fields.size()) << "no unknown field names";
  for (const platform::FieldSpec& field : Mainscript::component_class().fields) {
    // Stops the test here, because at() would throw on a missing field.
    ASSERT_TRUE(fields.contains(field.name)) << field.name;
    const std::string object = fields.at(field.name).get<std::string>();
    EXPECT_EQ(object, field.name);
    ASSERT_TRUE(kinds.contains(object)) << object;
    const auto kind = platform::kind_from_name(kinds.at(object));
    ASSERT_TRUE(kind.has_value()) << object;
    // A field may accept several kinds; matching one of them is enough.
    EXPECT_NE(std::find(field.kinds.begin(), field.kinds.end(), *kind), field.kinds.end()) << object;
  }
}

}  // namespace
}  // namespace app
