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
  const platform::text::Culture& culture = rt().culture();

  // The balance goes back onto the five-decimal grid every frame, unsaved.
  score_ = static_cast<double>(prefs.get_float(state::kBalance));
  score_ = platform::text::round_half_away(score_, 5);
  prefs.set_float(state::kBalance, static_cast<float>(score_));

  // The labels show the 32-bit value just stored, not the rounded score.
  balance_label_.set_text(balance_text_.of(prefs.get_float(state::kBalance), culture));
  withdrawal_balance_label_.set_text(withdrawal_balance_text_.of(prefs.get_float(state::kBalance), culture));

  name_label_.set_text(prefs.get_string(state::kName));
  for (platform::ObjectRef& label : email_labels_) label.set_text(prefs.get_string(state::kEmail));
  wallet_label_.set_text(prefs.get_string(state::kWallet));

  // Copied into a kept buffer, so a frame with an unchanged wallet allocates nothing for it.
  const std::string wallet = prefs.get_string(state::kWallet);
  const std::string tag = prefs.get_string(state::kTag);
  wallet_and_tag_text_.assign(wallet.data(), wallet.size());
  wallet_and_tag_text_ += kWalletTagSeparator;
  wallet_and_tag_text_ += tag;
  wallet_and_tag_label_.set_text(wallet_and_tag_text_);

  date_label_.set_text(date_text_.of(rt().local_now(), culture));

  for (std::size_t tier = 0; tier < state::kTiers.size(); ++tier)
    count_labels_[tier].set_text(count_texts_[tier].of(prefs.get_float(state::kTiers[tier].count_key), culture));

  const float total = ((prefs.get_float(state::kTiers[0].count_key) + prefs.get_float(state::kTiers[1].count_key)) +
                       prefs.get_float(state::kTiers[2].count_key)) +
                      prefs.get_float(state::kTiers[3].count_key);
  total_count_label_.set_text(total_text_.of(total, culture));

  // Only a slot holding exactly 0.0 loses its card; the element keeps its (now dead) handle.
  for (std::size_t k = 0; k < state::kSlotKeys.size(); ++k) {
    if (prefs.get_float(state::kSlotKeys[k]) == 0.0f) rt().scene().remove(cards_[k]);
  }
}

}  // namespace app
