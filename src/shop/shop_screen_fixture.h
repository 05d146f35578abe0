#pragma once
// Test fixture: the objects the shop is wired to, made by hand as the screen file would make
// them, on a runtime with virtual time (frame k at k / 60 s).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/runtime_fixture.h"
#include "shop/purchasescript.h"
#include "shop/rental_offer.h"

namespace app::testing {

inline const std::vector<std::string>& panel_names() {
  static const std::vector<std::string> names{"Login",   "Rules",   "Home",    "BuyCoin", "Withdrawal",
                                              "Profile", "Payment", "Success", "Quit"};
  return names;
}

// Seeded like RuntimeFixture::random, so it repeats every draw the shop makes.
inline platform::Random mirror_random() { return platform::Random(42); }
inline std::int32_t receipt_draw(platform::Random& r) { return r.range(100000000, 999999999); }

class ShopScreen {
 public:
  enum class Build { WithShop, ObjectsOnly };

  explicit ShopScreen(Build build = Build::WithShop) {
    make_objects();
    if (build == Build::WithShop) add_shop();
  }

  // A restart of the process keeps the store's saved values and nothing else.
  void restart_process() {
    f.prefs.discard_unsaved();
    f.make_runtime();
    objects.clear();
    make_objects();
  }

  void make_objects() {
    canvas = create("Canvas", platform::ObjectKind::Panel, UINT32_MAX);
    for (const std::string& name : panel_names()) create(name, platform::ObjectKind::Panel, canvas);
    for (const char* name : {"paymentD", "paymentE", "paymentF"})
      create(name, platform::ObjectKind::Label, objects.at("Success"));
    const auto cards = create("Cards", platform::ObjectKind::Panel, objects.at("Home"));
    for (const state::Tier& tier : state::kTiers)
      create(std::string(tier.card_template), platform::ObjectKind::Template, cards);
    const auto rentals = create("RentalButtons", platform::ObjectKind::Panel, objects.at("BuyCoin"));
    for (const char* name : {"RentR1", "RentR2", "RentR3", "RentR4"})
      create(name, platform::ObjectKind::PurchaseButton, rentals);
    create("AllRented", platform::ObjectKind::Label, objects.at("BuyCoin"));
  }

  // Adds the shop in screen order after the components already there, its fields wired by name
  // through its class table as the loader does.
  Purchasescript& add_shop() {
    const int index = f.runtime->add_component(Purchasescript::component_class(), canvas);
    auto& shop = static_cast<Purchasescript&>(f.runtime->component(static_cast<std::size_t>(index)));
    wire(shop, {});
    shop_index = index;
    return shop;
  }

  RentalOffer& add_rental_offer() {
    const int index = f.runtime->add_component(RentalOffer::component_class(), canvas);
    auto& offer = static_cast<RentalOffer&>(f.runtime->component(static_cast<std::size_t>(index)));
    wire(offer, {{"rentR1", "RentR1"},
                 {"rentR2", "RentR2"},
                 {"rentR3", "RentR3"},
                 {"rentR4", "RentR4"},
                 {"allRented", "AllRented"}});
    return offer;
  }

  Purchasescript& shop() {
    return static_cast<Purchasescript&>(f.runtime->component(static_cast<std::size_t>(shop_index)));
  }
  platform::ObjectRef object(const std::string& name) { return f.runtime->scene().ref(objects.at(name)); }
  bool shown(const std::string& name) { return object(name).shown(); }
  std::string text(const std::string& name) { return object(name).text(); }

  // The purchase button's call of a handler, with a product it does not read.
  void purchase(std::string_view handler) {
    f.runtime->call_purchase_handler(shop(), handler, platform::Product{"some_product", "Some product", "$0.99"});
  }

  const std::vector<std::string>& log() const { return f.lines->lines(); }
  std::vector<std::string> countdown_lines() const {
    std::vector<std::string> out;
    for (const std::string& line : log())
      if (line.starts_with("Countdown: ")) out.push_back(line);
    return out;
  }

  void set_slot(int index, float value) {
    f.prefs.set_float(state::kSlotKeys.at(static_cast<std::size_t>(index)), value);
  }
  void fill_all_slots() {
    for (int i = 0; i < state::kSlotCount; ++i) set_slot(i, state::kTiers[static_cast<std::size_t>(i % 4)].slot_code());
  }

  std::uint32_t create(const std::string& name, platform::ObjectKind kind, std::uint32_t parent) {
    platform::Object o;
    o.name = name;
    o.kind = kind;
    const auto index = f.runtime->scene().create(o, parent);
    objects[name] = index;
    return index;
  }

  platform::testing::RuntimeFixture f;
  std::map<std::string, std::uint32_t, std::less<>> objects;
  std::uint32_t canvas = 0;
  int shop_index = -1;

 private:
  // Fields named in `names` go to that object; the rest to the object bearing the field's name.
  void wire(platform::Component& component, const std::map<std::string, std::string>& names) {
    for (const platform::FieldSpec& field : component.component_class().fields) {
      auto renamed = names.find(field.name);
      const std::string& target = renamed == names.end() ? field.name : renamed->second;
      platform::ObjectRef ref = f.runtime->scene().ref(objects.at(target));
      ref.set_label(field.name);
      field.ref(component) = ref;
    }
  }
};

}  // namespace app::testing
