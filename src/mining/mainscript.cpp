// Mainscript: class table, construction, start-up, LoadGame and the mining tick.
// The per-frame refresh is in mainscript_refresh.cpp, the fetched documents in
// mainscript_documents.cpp.
#include "mining/mainscript.h"

#include "platform/runtime.h"
#include "platform/text/numbers.h"

namespace app {

using platform::ObjectKind;
using platform::ObjectRef;

namespace {
constexpr std::string_view kCoinSuffix = " QZT";
// Cards are created out of sight; the card area's layout gives them their place.
constexpr platform::Vec3 kCardPosition{-999, -999, -999};
}  // namespace

const platform::ComponentClass& Mainscript::component_class() {
  static const platform::ComponentClass c = [] {
    const std::vector<ObjectKind> label{ObjectKind::Label};
    const std::vector<ObjectKind> templ{ObjectKind::Template};
    return platform::ClassBuilder<Mainscript>("Mainscript")
        .field("balance1", &Mainscript::balance1, label)
        .field("balance2", &Mainscript::balance2, label)
        .field("supply", &Mainscript::supply, label)
        .field("fullname1", &Mainscript::fullname1, label)
        .field("googleid1", &Mainscript::googleid1, label)
        .field("googleid2", &Mainscript::googleid2, label)
        .field("googleid3", &Mainscript::googleid3, label)
        .field("wallet1", &Mainscript::wallet1, label)
        .field("wallet2", &Mainscript::wallet2, label)
        .field("kelbm1pcs", &Mainscript::kelbm1pcs, label)
        .field("kelbm2pcs", &Mainscript::kelbm2pcs, label)
        .field("kelbm5pcs", &Mainscript::kelbm5pcs, label)
        .field("kelbm9pcs", &Mainscript::kelbm9pcs, label)
        .field("totalpcs1", &Mainscript::totalpcs1, label)
        .field("date1", &Mainscript::date1, label)
        .field("kelbm1miner", &Mainscript::kelbm1miner, templ)
        .field("kelbm2miner", &Mainscript::kelbm2miner, templ)
        .field("kelbm5miner", &Mainscript::kelbm5miner, templ)
        .field("kelbm9miner", &Mainscript::kelbm9miner, templ)
        .field("Quit", &Mainscript::Quit, {ObjectKind::Panel})
        .field("rules", &Mainscript::rules, label)
        .field("privacy", &Mainscript::privacy, label)
        .field("terms", &Mainscript::terms, label)
        .field("textItem", &Mainscript::textItem, label)
        .operation("LoadGame", &Mainscript::LoadGame)
        .operation("EverySecond", &Mainscript::EverySecond, platform::Access::Private)
        .build();
  }();
  return c;
}

Mainscript::Mainscript()
    : kelbm1earn(state::kTiers[0].earn_rate()),
      kelbm2earn(state::kTiers[1].earn_rate()),
      kelbm5earn(state::kTiers[2].earn_rate()),
      kelbm9earn(state::kTiers[3].earn_rate()),
      balance1_text_("", kCoinSuffix),
      balance2_text_("", kCoinSuffix),
      count_texts_{NumberText("R1 : ", "x"), NumberText("R2 : ", "x"), NumberText("R3 : ", "x"),
                   NumberText("R4 : ", "x")},
      total_text_("", "x"),
      date_text_("MMM d, yyyy H:mm") {
  // A field the screen leaves unwired still names itself when it is used.
  for (const platform::FieldSpec& f : component_class().fields) f.ref(*this).set_label(f.name);
}

float Mainscript::earn_rate(std::size_t tier) const {
  static constexpr std::array<float Mainscript::*, 4> rates{&Mainscript::kelbm1earn, &Mainscript::kelbm2earn,
                                                            &Mainscript::kelbm5earn, &Mainscript::kelbm9earn};
  return this->*rates.at(tier);
}

const ObjectRef& Mainscript::card_template(std::size_t tier) const {
  static constexpr std::array<ObjectRef Mainscript::*, 4> templates{&Mainscript::kelbm1miner, &Mainscript::kelbm2miner,
                                                                    &Mainscript::kelbm5miner, &Mainscript::kelbm9miner};
  return this->*templates.at(tier);
}

const ObjectRef& Mainscript::count_label(std::size_t tier) const {
  static constexpr std::array<ObjectRef Mainscript::*, 4> labels{&Mainscript::kelbm1pcs, &Mainscript::kelbm2pcs,
                                                                 &Mainscript::kelbm5pcs, &Mainscript::kelbm9pcs};
  return this->*labels.at(tier);
}

void Mainscript::start() {
  start_routine(GetText(), "GetText");
  start_routine(GetInfo(), "GetInfo");
  start_routine(Rules(), "Rules");
  start_routine(Privacy(), "Privacy");
  start_routine(Terms(), "Terms");
  LoadGame();
  rt().invoke_repeating(*this, "EverySecond", 0, 1);
}

void Mainscript::LoadGame() {
  platform::PrefStore& prefs = rt().prefs();
  score = static_cast<double>(prefs.get_float(state::kBalance));
  score = platform::text::round_half_away(score, 5);
  balance1.set_text(platform::text::double_text(score, rt().culture()).append(kCoinSuffix));

  // Only slot 2's card is taken away before a rebuild; the cards of the other slots stay on the
  // screen when their elements get new ones.
  rt().scene().remove(card[1]);

  // Tier by tier, so all R1 cards come first; each slot is read anew for each tier.
  for (std::size_t tier = 0; tier < state::kTiers.size(); ++tier) {
    for (std::size_t k = 0; k < state::kSlotKeys.size(); ++k) {
      if (prefs.get_float(state::kSlotKeys[k]) == state::kTiers[tier].slot_code())
        card[k] = rt().scene().instantiate(card_template(tier), kCardPosition);
    }
  }
}

void Mainscript::EverySecond() {
  platform::PrefStore& prefs = rt().prefs();
  if (prefs.get_float(state::kReload) == 1.0f) {
    LoadGame();
    prefs.set_float(state::kReload, 0.0f);
  }
  // One read-add-write per occupied slot, R1 slots first: the order fixes the 32-bit rounding.
  for (std::size_t tier = 0; tier < state::kTiers.size(); ++tier) {
    for (std::size_t k = 0; k < state::kSlotKeys.size(); ++k) {
      if (prefs.get_float(state::kSlotKeys[k]) == state::kTiers[tier].slot_code())
        prefs.set_float(state::kBalance, prefs.get_float(state::kBalance) + earn_rate(tier));
    }
  }
}

}  // namespace app
