// Mainscript's per-frame refresh of the main screen.
#include "mining/mainscript.h"

#include "platform/runtime.h"
#include "platform/text/numbers.h"

namespace app {

namespace {
constexpr std::string_view kWalletTagSeparator = " + ";
}

// Each step reads the store afresh; a label the screen did not provide throws at its step and
// the rest of the frame's refresh, card removal included, does not run.
void Mainscript::update() {
  platform::PrefStore& prefs = rt().prefs();
  const state::ResolvedKeys& keys = keys_.in(prefs);
  const platform::text::Culture& culture = rt().culture();

  // The balance goes back onto the five-decimal grid every frame, unsaved.
  score_ = rounded_balance_.of(prefs.get_float(keys.balance));
  prefs.set_float(keys.balance, static_cast<float>(score_));

  // The labels show the 32-bit value just stored, not the rounded score.
  const float balance = prefs.get_float(keys.balance);
  balance_label_.set_text(balance_text_.of(balance, culture));
  withdrawal_balance_label_.set_text(withdrawal_balance_text_.of(balance, culture));

  // Texts are read as views, and a label compares before it copies: an unchanged profile
  // costs no allocation.
  name_label_.set_text(prefs.get_text(keys.name));
  for (platform::ObjectRef& label : email_labels_) label.set_text(prefs.get_text(keys.email));
  wallet_label_.set_text(prefs.get_text(keys.wallet));

  // Built in a kept buffer, so a frame with an unchanged wallet allocates nothing for it.
  const std::string_view wallet = prefs.get_text(keys.wallet);
  const std::string_view tag = prefs.get_text(keys.tag);
  wallet_and_tag_text_.assign(wallet.data(), wallet.size());
  wallet_and_tag_text_ += kWalletTagSeparator;
  wallet_and_tag_text_ += tag;
  wallet_and_tag_label_.set_text(wallet_and_tag_text_);

  date_label_.set_text(date_text_.of(rt().local_now(), culture));

  // Nothing is written between the counts' labels and their total: one read of each serves both.
  std::array<float, state::kTiers.size()> counts{};
  for (std::size_t tier = 0; tier < state::kTiers.size(); ++tier) {
    counts[tier] = prefs.get_float(keys.counts[tier]);
    count_labels_[tier].set_text(count_texts_[tier].of(counts[tier], culture));
  }

  const float total = ((counts[0] + counts[1]) + counts[2]) + counts[3];
  total_count_label_.set_text(total_text_.of(total, culture));

  // Only a slot holding exactly 0.0 loses its card; the element keeps its (now dead) handle.
  for (std::size_t k = 0; k < keys.slots.size(); ++k) {
    if (prefs.get_float(keys.slots[k]) == 0.0f) rt().scene().remove(cards_[k]);
  }
}

}  // namespace app
