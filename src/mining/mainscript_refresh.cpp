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
  balance_text_.show(balance_label_, balance, culture);
  withdrawal_balance_text_.show(withdrawal_balance_label_, balance, culture);

  // Texts are read as views; while the store's revision is the one a label was last set at,
  // its text is the store's and nothing is compared or copied.
  const std::uint64_t revision = prefs.revision();
  name_label_.set_text(prefs.get_text(keys.name), name_stamp_, revision);
  for (std::size_t i = 0; i < email_labels_.size(); ++i)
    email_labels_[i].set_text(prefs.get_text(keys.email), email_stamps_[i], revision);
  wallet_label_.set_text(prefs.get_text(keys.wallet), wallet_stamp_, revision);

  // Built in a kept buffer, again only when a value may have changed.
  const std::string_view wallet = prefs.get_text(keys.wallet);
  const std::string_view tag = prefs.get_text(keys.tag);
  if (wallet_and_tag_revision_ != revision) {
    wallet_and_tag_text_.assign(wallet.data(), wallet.size());
    wallet_and_tag_text_ += kWalletTagSeparator;
    wallet_and_tag_text_ += tag;
    wallet_and_tag_revision_ = revision;
  }
  wallet_and_tag_label_.set_text(wallet_and_tag_text_, wallet_and_tag_stamp_, revision);

  date_text_.show(date_label_, rt().local_now(), culture);

  // Nothing is written between the counts' labels and their total: one read of each serves both.
  std::array<float, state::kTiers.size()> counts{};
  for (std::size_t tier = 0; tier < state::kTiers.size(); ++tier) {
    counts[tier] = prefs.get_float(keys.counts[tier]);
    count_texts_[tier].show(count_labels_[tier], counts[tier], culture);
  }

  const float total = ((counts[0] + counts[1]) + counts[2]) + counts[3];
  total_text_.show(total_count_label_, total, culture);

  // Only a slot holding exactly 0.0 loses its card; the element keeps its (now dead) handle.
  const std::array<float, state::kSlotCount> slots = keys.read_slots(prefs);
  for (std::size_t k = 0; k < slots.size(); ++k) {
    if (slots[k] == 0.0f) rt().scene().remove(cards_[k]);
  }
}

}  // namespace app
