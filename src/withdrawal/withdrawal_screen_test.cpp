// The withdrawal fragment of the screen file against the component it wires: every field and
// every button's operation exists and takes what the file gives it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "withdrawal/withdrawal_confirm.h"
#include "withdrawal/withdrawscript.h"

namespace app {
namespace {

using nlohmann::json;

// The pointer borrows a node of the document the fixture holds, so it is good only while that
// document is neither reassigned nor changed.
struct Placed {
  const json* object;
  std::vector<std::string> ancestors;  // nearest first
};

// Flattens the nested objects into a map by name before each test, so that a test can look up an
// object and ask what it lies in without walking the tree.
class WithdrawalScreenFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(std::string(QZT_SOURCE_DIR) + "/assets/screen/withdrawal.json");
    // A fatal failure here keeps the test body from running on an empty index.
    ASSERT_TRUE(in) << "assets/screen/withdrawal.json is missing";
    file = json::parse(in);
    // The chain starts with the parent the file names, which need not be an object of the file
    // itself. Indexing comes after the parse because the index points into `file`.
    for (const json& top : file.at("objects")) collect(top, {top.value("parent", "")});
  }
  void collect(const json& object, std::vector<std::string> ancestors) {
    const std::string name = object.at("name");
    // This failure is not fatal: the later object then replaces the earlier one in the map.
    EXPECT_FALSE(objects.contains(name)) << "two objects named " << name;
    objects[name] = {&object, ancestors};
    // The list is this call's own copy, so siblings start from the same chain. A child of B, where
    // B is a top object with parent P, gets {B, P}.
    ancestors.insert(ancestors.begin(), name);
    if (object.contains("children"))
      for (const json& child : object.at("children")) collect(child, ancestors);
  }
  const json& object(const std::string& name) const { return *objects.at(name).object; }
  // True at any depth, and false for an object asked about itself. An unknown name throws, which
  // fails the test.
  bool inside(const std::string& name, const std::string& ancestor) const {
    const auto& a = objects.at(name).ancestors;
    return std::find(a.begin(), a.end(), ancestor) != a.end();
  }
  std::string wired(const std::string& field) const { return file.at("components").at(0).at("fields").at(field); }

  json file;
  std::map<std::string, Placed> objects;
};

TEST_F(WithdrawalScreenFile, UsesOnlyTheKeysOfTheFormat) {
  for (const auto& [key, value] : file.items()) EXPECT_TRUE(key == "objects" || key == "components") << key;
  const std::set<std::string> known = {"name", "kind",   "parent", "shown", "text",   "position", "rotation", "scale",
                                       "rect", "canvas", "camera", "style", "on_tap", "purchase", "children"};
  for (const auto& [name, placed] : objects) {
    for (const auto& [key, value] : placed.object->items()) EXPECT_TRUE(known.contains(key)) << name << ": " << key;
    // An object without a kind counts as a panel, here and in the wiring test.
    EXPECT_TRUE(platform::kind_from_name(placed.object->value("kind", "panel"))) << name;
  }
  // A missing parent reads as an empty string and fails too.
  for (const json& top : file.at("objects")) EXPECT_EQ(top.value("parent", ""), "Withdrawal") << top.at("name");
}

const platform::ComponentClass& class_named(const std::string& name) {
  return name == "WithdrawalConfirm" ? WithdrawalConfirm::component_class() : Withdrawscript::component_class();
}

TEST_F(WithdrawalScreenFile, WiresEveryFieldToAnObjectOfAnAcceptedKind) {
  ASSERT_EQ(file.at("components").size(), 2u);
  EXPECT_EQ(file.at("components").at(0).at("class"), "Withdrawscript");
  EXPECT_EQ(file.at("components").at(0).at("object"), "Canvas");
  EXPECT_EQ(file.at("components").at(1).at("class"), "WithdrawalConfirm");
  for (const json& entry : file.at("components")) {
    const platform::ComponentClass& klass = class_named(entry.at("class"));
    EXPECT_EQ(entry.at("fields").size(), klass.fields.size()) << "every field is wired";
    for (const auto& [field, target] : entry.at("fields").items()) {
      const platform::FieldSpec* spec = klass.field(field);
      ASSERT_NE(spec, nullptr) << "no field " << field;
      ASSERT_TRUE(objects.contains(target)) << field << " names no object: " << target;
      const auto kind = platform::kind_from_name(object(target).value("kind", "panel"));
      ASSERT_TRUE(kind);
      EXPECT_NE(std::find(spec->kinds.begin(), spec->kinds.end(), *kind), spec->kinds.end())
          << field << " does not take a " << object(target).value("kind", "panel");
    }
  }
}

TEST_F(WithdrawalScreenFile, ButtonsCallPublicOperations) {
  std::set<std::string> called;
  for (const auto& [name, placed] : objects) {
    if (!placed.object->contains("on_tap")) continue;
    const json& tap = placed.object->at("on_tap");
    const std::string component = tap.at("component");
    EXPECT_TRUE(component == "Withdrawscript" || component == "WithdrawalConfirm") << name;
    const std::string operation = tap.at("operation");
    const platform::OperationSpec* op = class_named(component).operation(operation);
    ASSERT_NE(op, nullptr) << name;
    EXPECT_EQ(op->access, platform::Access::Public) << name;
    called.insert(component + "." + op->name);
  }
  EXPECT_EQ(called, (std::set<std::string>{"Withdrawscript.WithdrawalPayment", "Withdrawscript.PaymentOK",
                                           "Withdrawscript.SentEmailButton", "WithdrawalConfirm.Confirm",
                                           "WithdrawalConfirm.Cancel"}));
}

// A person's tap on the panel's Withdraw asks first (the front ends take `ask_first`), and so
// does Enter in the amount; a script's tap, as the operation's own callers, goes straight on.
TEST_F(WithdrawalScreenFile, TheWithdrawButtonAsksFirstInASheetOfItsOwn) {
  const json& button = object("WithdrawConfirm");
  EXPECT_EQ(button.at("on_tap").at("operation"), "WithdrawalPayment");
  EXPECT_EQ(button.at("style").at("ask_first"), "WithdrawalConfirm.Ask");
  EXPECT_EQ(object(wired("amount")).at("style").at("enter"), "WithdrawConfirm");
  const json& confirm = file.at("components").at(1).at("fields");
  const std::string sheet = confirm.at("sheet");
  EXPECT_EQ(object(sheet).at("shown"), false);
  EXPECT_EQ(object(sheet).at("style").at("placement"), "dialog");
  EXPECT_TRUE(inside(confirm.at("question"), sheet));
  EXPECT_EQ(confirm.at("amount"), wired("amount"));
  for (const char* button_name : {"WithdrawSheetOK", "WithdrawSheetCancel"}) EXPECT_TRUE(inside(button_name, sheet));
}

TEST_F(WithdrawalScreenFile, EntryAndReceiptAreLaidOutAsThePanelNeedsThem) {
  const json& entry = object(wired("amount"));
  EXPECT_EQ(entry.at("kind"), "entry");
  EXPECT_EQ(entry.at("style").at("keyboard"), "digits");
  EXPECT_EQ(entry.at("style").at("hint"), "Amount in whole QZT (min. 10)");

  const std::string receipt = wired("paymentD");
  EXPECT_EQ(object(receipt).at("shown"), false);
  EXPECT_EQ(object(receipt).at("style").at("placement"), "dialog");
  for (const char* field : {"paymentA", "paymentB", "paymentC", "noticeStatus", "closeWD"})
    EXPECT_TRUE(inside(wired(field), receipt)) << field;
  EXPECT_EQ(object(wired("closeWD")).value("shown", true), false) << "nothing shows it";
  for (const auto& [name, placed] : objects) {
    if (!placed.object->contains("on_tap") || placed.object->at("on_tap").at("component") != "Withdrawscript") continue;
    const std::string op = placed.object->at("on_tap").at("operation");
    EXPECT_EQ(inside(name, receipt), op != "WithdrawalPayment") << name;
  }
}

}  // namespace
}  // namespace app
