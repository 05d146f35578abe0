// The shop's part of the screen file names only what the shop's classes have.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "shop/purchasescript.h"
#include "shop/rental_offer.h"

namespace app {
namespace {

using nlohmann::json;

// Reads the file from the source tree through a path set at build time. A file that is missing or
// malformed makes parse throw, which fails the calling test.
json shop_file() {
  std::ifstream in(std::string(QZT_SOURCE_DIR) + "/assets/screen/shop.json");
  return json::parse(in);
}

// name -> kind, for every object the file defines, children included.
void collect(const json& objects, std::map<std::string, std::string>& kinds, std::vector<json>& all) {
  // Goes depth first and adds to both outputs without clearing them, which is what lets the
  // recursion gather children into the same containers. An object without a kind counts as a
  // panel, and if a name occurs twice the later kind wins.
  for (const json& o : objects) {
    kinds[o.at("name").get<std::string>()] = o.value("kind", "panel");
    all.push_back(o);
    if (o.contains("children")) collect(o.at("children"), kinds, all);
  }
}

// Relies on kind_name() spelling the kinds as the screen file does, for example purchase_button.
std::string kind_in_file(platform::ObjectKind kind) { return std::string(platform::kind_name(kind)); }

TEST(ShopScreenFile, BindsEveryProductOnceToAHandlerOfPurchasescript) {
  const json file = shop_file();
  std::set<std::string> products;
  for (const json& p : file.at("products")) {
    EXPECT_FALSE(p.at("title").get<std::string>().empty());
    EXPECT_TRUE(p.at("price").get<std::string>().starts_with("$"));
    products.insert(p.at("id").get<std::string>());
  }
  // Equality of sets catches a missing product as well as an unexpected one; an id listed twice
  // would collapse into one.
  EXPECT_EQ(products, (std::set<std::string>{"rent_r1", "rent_r2", "rent_r3", "rent_r4", "coins_1", "coins_2",
                                             "coins_3", "coins_5", "coins_10", "coins_25", "coins_50"}));

  std::map<std::string, std::string> kinds;
  std::vector<json> objects;
  collect(file.at("objects"), kinds, objects);
  const platform::ComponentClass& shop = Purchasescript::component_class();
  std::map<std::string, std::string> handler_of;
  for (const json& o : objects) {
    if (!o.contains("purchase")) continue;
    EXPECT_EQ(o.value("kind", "panel"), "purchase_button") << o.at("name");
    const json& p = o.at("purchase");
    EXPECT_EQ(p.at("component"), "Purchasescript");
    // Handlers are bound by name, so a misspelt one in the file would otherwise surface only once
    // a purchase is delivered.
    EXPECT_NE(shop.purchase_handler(p.at("complete").get<std::string>()), nullptr) << p.at("complete");
    EXPECT_NE(shop.failure_handler(p.at("failure").get<std::string>()), nullptr) << p.at("failure");
    // emplace() refuses a key it already holds and returns false as second, which is how a product
    // on two buttons is noticed.
    EXPECT_TRUE(handler_of.emplace(p.at("product").get<std::string>(), p.at("complete").get<std::string>()).second)
        << "bound twice: " << p.at("product");
  }
  // A product without a button would leave the map smaller than the set.
  EXPECT_EQ(handler_of.size(), products.size());
  // Dropping the first letter of the label gives the number in the product id: R3 becomes rent_r3,
  // which must lead to that tier's own handler. A swap of two tiers would charge for one and grant
  // the other.
  for (const state::Tier& tier : state::kTiers)
    EXPECT_EQ(handler_of["rent_r" + std::string(tier.label.substr(1))], tier.rental_handler);
  EXPECT_EQ(handler_of["coins_25"], "OnPurchaseComplete25COIN");
}

TEST(ShopScreenFile, WiresOnlyFieldsTheClassesHaveWithObjectsOfTheirKinds) {
  const json file = shop_file();
  std::map<std::string, std::string> kinds;
  std::vector<json> objects;
  collect(file.at("objects"), kinds, objects);
  // Looked up with at() below, so a component of a class not listed here throws and fails the
  // test.
  const std::map<std::string, const platform::ComponentClass*> classes{
      {"Purchasescript", &Purchasescript::component_class()}, {"RentalOffer", &RentalOffer::component_class()}};
  for (const json& c : file.at("components")) {
    const platform::ComponentClass* klass = classes.at(c.at("class").get<std::string>());
    std::set<std::string> wired;
    for (const auto& [field, target] : c.at("fields").items()) {
      const platform::FieldSpec* spec = klass->field(field);
      // Has to stop the test, since spec is dereferenced further down.
      ASSERT_NE(spec, nullptr) << klass->name << "." << field;
      wired.insert(field);
      auto defined = kinds.find(target.get<std::string>());
      if (defined == kinds.end()) continue;  // defined by another fragment
      bool accepted = false;
      // A field may accept several kinds, and matching one of them is enough.
      for (platform::ObjectKind k : spec->kinds) accepted |= kind_in_file(k) == defined->second;
      EXPECT_TRUE(accepted) << klass->name << "." << field << " -> " << target;
    }
    // Each wired name was found in the class above, so equal counts mean that no field was left
    // out.
    EXPECT_EQ(wired.size(), klass->fields.size()) << klass->name << ": every field is wired";
  }
  // Depends on Purchasescript being the first component in the file. The field and the object
  // differ in name here, so wiring by equal names would pick the wrong label.
  EXPECT_EQ(file.at("components").at(0).at("fields").at("paymentD"), "paymentD_shop")
      << "the withdrawal's receipt panel is the object named paymentD";
}

}  // namespace
}  // namespace app
