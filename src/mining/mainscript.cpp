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
    using M = Mainscript;
    const std::vector<ObjectKind> label{ObjectKind::Label};
    const std::vector<ObjectKind> templ{ObjectKind::Template};
    return platform::ClassBuilder<M>("Mainscript")
        .field("balance1", &M::balance_label_, label)
        .field("balance2", &M::withdrawal_balance_label_, label)
        .field("supply", &M::supply_label_, label)
        .field("fullname1", &M::name_label_, label)
        .field("googleid1", &M::email_labels_, 0, label)
        .field("googleid2", &M::email_labels_, 1, label)
        .field("googleid3", &M::email_labels_, 2, label)
        .field("wallet1", &M::wallet_label_, label)
        .field("wallet2", &M::wallet_and_tag_label_, label)
        .field("kelbm1pcs", &M::count_labels_, 0, label)
        .field("kelbm2pcs", &M::count_labels_, 1, label)
        .field("kelbm5pcs", &M::count_labels_, 2, label)
        .field("kelbm9pcs", &M::count_labels_, 3, label)
        .field("totalpcs1", &M::total_count_label_, label)
        .field("date1", &M::date_label_, label)
        .field("kelbm1miner", &M::card_templates_, 0, templ)
        .field("kelbm2miner", &M::card_templates_, 1, templ)
        .field("kelbm5miner", &M::card_templates_, 2, templ)
        .field("kelbm9miner", &M::card_templates_, 3, templ)
        .field("Quit", &M::quit_panel_, {ObjectKind::Panel})
        .field("rules", &M::rules_label_, label)
        .field("privacy", &M::privacy_label_, label)
        .field("terms", &M::terms_label_, label)
        .field("textItem", &M::info_label_, label)
        .operation("LoadGame", &M::LoadGame)
        .operation("EverySecond", &M::EverySecond, platform::Access::Private)
        .build();
  }();
  return c;
}

Mainscript::Mainscript()
    : balance_text_("", kCoinSuffix),
      withdrawal_balance_text_("", kCoinSuffix),
      count_texts_{NumberText("R1 : ", "x"), NumberText("R2 : ", "x"), NumberText("R3 : ", "x"),
                   NumberText("R4 : ", "x")},
      total_text_("", "x"),
      date_text_("MMM d, yyyy H:mm") {
  // A field the screen leaves unwired still names itself when it is used.
  for (const platform::FieldSpec& f : component_class().fields) f.ref(*this).set_label(f.name);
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
  score_ = static_cast<double>(prefs.get_float(state::kBalance));
  score_ = platform::text::round_half_away(score_, 5);
  balance_label_.set_text(platform::text::double_text(score_, rt().culture()).append(kCoinSuffix));

  // Only slot 2's card is taken away before a rebuild; the cards of the other slots stay on the
  // screen when their elements get new ones.
  rt().scene().remove(cards_[1]);

  // Tier by tier, so all R1 cards come first; each slot is read anew for each tier.
  for (std::size_t tier = 0; tier < state::kTiers.size(); ++tier) {
    for (std::size_t k = 0; k < state::kSlotKeys.size(); ++k) {
      if (prefs.get_float(state::kSlotKeys[k]) == state::kTiers[tier].slot_code())
        cards_[k] = rt().scene().instantiate(card_templates_[tier], kCardPosition);
    }
  }
}

void Mainscript::EverySecond() {
  platform::PrefStore& prefs = rt().prefs();
  const state::ResolvedKeys& keys = keys_.in(prefs);
  if (prefs.get_float(keys.reload) == 1.0f) {
    LoadGame();
    prefs.set_float(keys.reload, 0.0f);
  }
  // One read-add-write per occupied slot, R1 slots first: the order fixes the 32-bit rounding.
  for (std::size_t tier = 0; tier < state::kTiers.size(); ++tier) {
    for (std::size_t k = 0; k < keys.slots.size(); ++k) {
      if (prefs.get_float(keys.slots[k]) == state::kTiers[tier].slot_code())
        prefs.set_float(keys.balance, prefs.get_float(keys.balance) + state::kTiers[tier].earn_rate());
    }
  }
}

}  // namespace app
